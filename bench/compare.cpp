#include "bench/compare.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace bench {
namespace {

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

void compare(const Comparison& comparison) {
  std::vector<double> our_samples;
  std::vector<double> floor_samples;
  for (int round = 0; round < comparison.rounds; ++round) {
    our_samples.push_back(comparison.ours());
    floor_samples.push_back(comparison.floor());
  }

  const double ours = median(our_samples);
  const double floor = median(floor_samples);
  std::printf("%s %.2f %.2f %.1f%s %.1f%s\n", comparison.name, ours / floor, comparison.limit, ours, comparison.unit,
              floor, comparison.unit);
  std::fflush(stdout);
}

}  // namespace bench
