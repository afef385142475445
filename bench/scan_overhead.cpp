// A scan of an empty program on a node of 100,000 signals, without its sleep, over a memcpy of the same areas.

#include <cstring>

#include <benchmark/benchmark.h>

#include "base/clock.h"
#include "bench/compare.h"
#include "bench/quiet_node.h"
#include "plc/process.h"
#include "plc/scan.h"
#include "plc/scan_thread.h"
#include "standin/node.h"

namespace {

constexpr int kSignals = 100'000;
constexpr int kScans = 2000;

/// The machine's clocks, with sleeps that end at once.
class SleeplessClock final : public orv::Clock {
 public:
  orv_tTime now(clockid_t id) override { return machine_.now(id); }
  // Returns 0 at once, as a sleep that has reached its end would, so a scan goes on without
  // waiting for its period.
  int sleep_until(orv_tTime) override { return 0; }
  int sleep_for(orv_tDeltaTime) override { return 0; }

 private:
  // Bound when the object is made. It must therefore be constructed before it replaces the active
  // clock, or `now` would call itself.
  orv::Clock& machine_ = *orv::active_clock;
};

// Serves as both the init and the exec function of the program, so a scan measures what surrounds
// the program's code.
void* do_nothing(int, plc_sThread*) { return nullptr; }

/// Spreads the signals over the kinds that need no channel.
void add_signals(standin::Description& plant) {
  constexpr orv_tCid kKinds[] = {orv_eClass_Av, orv_eClass_Dv, orv_eClass_Iv};
  // Takes the kinds in rotation: 33,334 signals are Av, 33,333 are Dv and 33,333 are Iv.
  for (int i = 0; i < kSignals; ++i) plant.add<char>("Signal" + std::to_string(i), {.cid = kKinds[i % 3]});
}

// Copies the three areas that hold this node's signals. The size is that of the destination, so
// the source must be at least as large.
void copy_by_hand(const plc_sArea& from, const plc_sArea& to) {
  for (const auto area : {&plc_sArea::av_a, &plc_sArea::dv_a, &plc_sArea::iv_a})
    std::memcpy((to.*area).p, (from.*area).p, (to.*area).size);
  // Keeps the compiler from dropping copies whose result this benchmark never reads.
  benchmark::ClobberMemory();
}

}  // namespace

int main() {
  const bench::QuietSurroundings surroundings;

  standin::Description plant;
  add_signals(plant);
  const auto process_object = plant.add<orv_sClass_PlcProcess>("Node-Plc");
  const auto thread_object = plant.add<orv_sClass_PlcThread>("Node-Plc-Thread");
  thread_object->ScanTime = 0.01F;
  plant.add<orv_sClass_CycleSup>("Node-Plc-Thread-Watchdog")->MaxDelay = 1;
  const standin::Node node(plant);
  // Follows the node, whose signals it starts, and comes before the process and thread are
  // prepared, which work on the signals' areas.
  standin::start_signals();

  plc_sProcess process{.PlcProcess = &*process_object, .oid = process_object.oid()};
  // The process is filled in by hand here, so its mutex must be initialised before a thread uses
  // it.
  thread_MutexInit(&process.io_copy_mutex);
  standin::check(orv::plc::init_plc(&process), "init_plc");

  plc_sThread thread{};
  plc_proctbl program{thread_object.oid(), do_nothing, do_nothing};
  // Sets the thread up from the program and the process, so it must come after `init_plc` and
  // before the I/O, the periods and any scan.
  standin::check(orv::plc::prepare_thread(&thread, &program, &process), "prepare_thread");
  orv::plc::start_io(thread);
  orv::plc::start_periods(thread);

  SleeplessClock clock;
  // Put in place after the setup, which thus still runs on the machine's clock, and before the
  // first scan, which would otherwise sleep out its period.
  const orv::Replacement<orv::Clock> no_sleep(orv::active_clock, clock);
  bench::compare(
      {.name = "scan_overhead",
       .limit = 1.25,
       .unit = "ns",
       .ours = [&] { return bench::nanoseconds_each(kScans, [&] { orv::plc::scan(&thread); }); },
       .floor = [&] { return bench::nanoseconds_each(kScans, [&] { copy_by_hand(process.base, thread.copy); }); }});
}
