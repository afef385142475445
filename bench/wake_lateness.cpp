// The 99th percentile of how late the program starts in a 1 ms scan thread of a PLC process, over that of a bare loop
// of absolute sleeps at the same priority.

#include <thread>

#include "bench/compare.h"
#include "bench/lateness.h"
#include "bench/signals.h"
#include "standin/plc_node.h"
#include "threads/thread.h"

namespace {

using namespace std::chrono_literals;
using bench::Lateness;

constexpr orv_tDeltaTime kPeriod{0, 1'000'000};
constexpr int kPrio = 20;
constexpr int kSignals = 100;

double lateness_of_a_scan() {
  standin::Description plant;
  bench::add_signals<orv_sClass_Av>(plant, kSignals);
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  const auto thread = plant.add<orv_sClass_PlcThread>("Node-Plc-Thread", {.oix = bench::kLatenessThread.oix});
  thread->ScanTime = time_DToFloat(nullptr, &kPeriod);
  thread->Prio = kPrio;

  using Body = Lateness;
  plant.classes.define<Body>("Lateness", 0x00100008).with({ORV_MEMBER(Count), ORV_MEMBER(Nanoseconds)});
  const auto lateness = plant.add<Lateness>("Lateness", {.oix = bench::kLatenessObject.oix});

  standin::PlcNode node(plant, [](const standin::LogMessage&) {});
  standin::Handshake& plc = node.handshake();
  plc.launch(standin::executable_beside_own("lateness_plc"), "Plc");
  plc.initialise();
  plc.start();

  while (!lateness->is_complete()) {
    plc.check_running();
    std::this_thread::sleep_for(500ms);
  }
  plc.terminate();
  return lateness->microseconds_at_99th_percentile();
}

/// Like a scan thread, it skips the periods that have begun while it was late.
double lateness_of_a_bare_loop() {
  thread_SetPrio(nullptr, kPrio);

  Lateness lateness{};
  orv_tTime due;
  time_GetTimeMonotonic(&due);
  while (!lateness.is_complete()) {
    orv_tTime now;
    time_GetTimeMonotonic(&now);
    while (time_Acomp(&due, &now) <= 0) time_Aadd(&due, &due, &kPeriod);

    const timespec until{due.tv_sec, due.tv_nsec};
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr);
    lateness.note(due);
  }
  return lateness.microseconds_at_99th_percentile();
}

}  // namespace

int main() {
  bench::compare({.name = "wake_lateness",
                  .limit = 1.15,
                  .unit = "us",
                  .ours = [] { return bench::in_own_process(lateness_of_a_scan); },
                  .floor = [] { return bench::in_own_process(lateness_of_a_bare_loop); },
                  .rounds = 9});
}
