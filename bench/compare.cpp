/*
 * Runs the two sides of a benchmark alternately, reduces each to its median and prints the ratio
 * on one line. A sample may be wrapped so that it runs in a forked child, which sends its result
 * back as one double through a pipe. The limit is printed beside the ratio but not enforced here.
 */
#include "bench/compare.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "base/descriptor.h"
#include "standin/environment.h"

namespace bench {
namespace {

// Sorts its own copy, so the caller's samples keep their order. With 15 samples it picks index 7,
// the middle one; with an even count, the upper of the middle two. The vector must not be empty.
double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

void compare(const Comparison& comparison) {
  std::vector<double> our_samples;
  std::vector<double> floor_samples;
  // Alternating the sides lets a slow drift of the machine's speed reach both medians rather than
  // one.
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

// With time(0) = 2 ms and time(100'000) = 52 ms, the result is 50 ms / 100,000 = 500 ns per item.
double time_per_item(const std::function<double(int)>& time, int count) { return (time(count) - time(0)) / count; }

double in_own_process(const std::function<double()>& sample) {
  const standin::PrivateDirectory directory;
  int ends[2];
  if (pipe(ends) != 0) throw std::runtime_error("no pipe to a child");
  const orv::Descriptor reading(ends[0]);
  orv::Descriptor writing(ends[1]);

  double result = 0;
  const pid_t child = fork();
  if (child == 0) {
    // A node tells its sizes on standard output, which is for the result alone.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(1);
    result = sample();
    // `_exit` skips destructors and exit handlers, so the child does not clean up the directory,
    // which is the parent's to remove.
    _exit(write(writing.get(), &result, sizeof result) == sizeof result ? 0 : 1);
  }

  // The parent must close its own writing end before it reads. Otherwise a child that dies without
  // writing would leave the read waiting forever instead of giving it end of file.
  writing.reset();
  const bool received = read(reading.get(), &result, sizeof result) == sizeof result;
  // Reaps the child before a possible throw, so a failed sample leaves no zombie.
  waitpid(child, nullptr, 0);
  if (!received) throw std::runtime_error("the child took no sample");
  return result;
}

}  // namespace bench
