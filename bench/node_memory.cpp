// The shared memory that a loaded signal occupies, over the size of its record and its body.

#include <fstream>
#include <string>

#include "bench/compare.h"
#include "bench/signals.h"
#include "db/gdb.h"
#include "standin/node.h"

namespace {

constexpr int kSignals = 100'000;

// Counts the shared pages resident in this process, which are those it has touched, not the full
// size of the segments. The file gives kB, hence the factor 1024. Without the entry the result is
// 0.
double resident_shared_bytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word && word != "RssShmem:") continue;

  double kilobytes = 0;
  status >> kilobytes;
  return kilobytes * 1024;
}

double bytes_per_signal() {
  standin::Description plant;
  bench::add_signals<orv_sClass_Ai>(plant, kSignals);
  const standin::Node node(plant);
  // Divides the whole node, fixed parts included: 80,000 kB would be 81,920,000 / 100,000 = 819.2
  // bytes per signal.
  return resident_shared_bytes() / kSignals;
}

}  // namespace

int main() {
  bench::compare({.name = "node_memory",
                  .limit = 1.3,
                  .unit = "B",
                  .ours = [] { return bench::in_own_process(bytes_per_signal); },
                  .floor = [] { return double{sizeof(gdb_sObject) + sizeof(orv_sClass_Ai)}; },
                  .rounds = 3});
}
