// The time per signal of starting a node's I/O with 100,000 connected signals, over the same with 10,000.
#include "bench/bus_cards.h"
#include "bench/compare.h"
#include "io/signals.h"
#include "standin/node.h"

namespace {

// Times just the two initialising calls. Loading the node and creating the areas stay outside the
// clock, which is why this does not use `start_io`.
double start_time_per_signal(int signals) {
  standin::Description plant;
  plant.add<orv_sClass_IOHandler>("Node-IOHandler")->IOReadWriteFlag = 1;
  bench::add_bus_inputs(plant, signals);
  const standin::Node node(plant);
  // The areas are sized from the signals of the loaded node, so this must follow the node and
  // precede `io_init_signals`.
  standin::create_areas(standin::count_signals());

  io_tCtx ctx = nullptr;
  // A single call, since the start happens once per node; repeated samples come from fresh
  // processes in main.
  const double time = bench::nanoseconds_each(1, [&] {
    standin::check(io_init_signals(), "io_init_signals");
    standin::check(io_init(io_mProcess_Plc, bench::kIoThread, &ctx, 0, 0.1F), "io_init");
  });
  io_close(ctx);
  return time / signals;
}

}  // namespace

int main() {
  bench::compare({
      .name = "io_start_growth",
      .limit = 1.15,
      .unit = "ns",
      .ours = [] { return bench::in_own_process([] { return start_time_per_signal(100'000); }); },
      .floor = [] { return bench::in_own_process([] { return start_time_per_signal(10'000); }); },
      .rounds = 5,
  });
}
