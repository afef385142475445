// Loading must stay linear: the time per signal with 100,000 of them, over that with 10,000.

#include <optional>

#include "bench/compare.h"
#include "bench/signals.h"
#include "standin/node.h"

namespace {

double load_time(int signals) {
  return bench::in_own_process([&] {
    standin::Description plant;
    bench::add_signals<orv_sClass_Ai>(plant, signals);
    std::optional<standin::Node> node;
    return bench::nanoseconds_each(1, [&] { node.emplace(plant); });
  });
}

}  // namespace

int main() {
  bench::compare({.name = "node_load_growth",
                  .limit = 1.3,
                  .unit = "ns",
                  .ours = [] { return bench::time_per_item(load_time, 100'000); },
                  .floor = [] { return bench::time_per_item(load_time, 10'000); }});
}
