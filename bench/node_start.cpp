// The time per signal of starting a node with 100,000 connected signals, over the same with 10,000: loading it, giving
// the signals their places and starting the I/O of its thread.
#include <optional>

#include "bench/bus_cards.h"
#include "bench/compare.h"
#include "bench/io_units.h"

namespace {

double start_time(int signals) {
  return bench::in_own_process([&] {
    standin::Description plant;
    bench::add_bus_inputs(plant, signals);
    std::optional<standin::Node> node;
    io_tCtx ctx = nullptr;
    const double time = bench::nanoseconds_each(1, [&] {
      node.emplace(plant);
      ctx = bench::start_io();
    });
    io_close(ctx);
    return time;
  });
}

}  // namespace

int main() {
  bench::compare({
      .name = "node_start",
      .limit = 1.15,
      .unit = "ns",
      .ours = [] { return bench::time_per_item(start_time, 100'000); },
      .floor = [] { return bench::time_per_item(start_time, 10'000); },
      .rounds = 5,
  });
}
