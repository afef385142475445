// Every benchmark is a ratio: the system over a floor that does the least the job allows, measured in the same run.
#pragma once

#include <chrono>
#include <functional>

namespace bench {

struct Comparison {
  const char* name;
  double limit;                   ///< The highest acceptable ratio.
  const char* unit;               ///< Of what the two functions return.
  std::function<double()> ours;   ///< Takes one sample of the system.
  std::function<double()> floor;  ///< Takes one sample of the floor.
  int rounds = 15;
};

/// Samples both sides in turn and prints "NAME RATIO LIMIT OURS FLOOR" from their medians.
void compare(const Comparison& comparison);

/// Takes a sample in a child process with a private directory, since a process can have only one node in its life.
/// Throws if the child fails.
double in_own_process(const std::function<double()>& sample);

/// What `time(count)` takes for each of `count` items beyond `time(0)`. What an empty node costs is left out, or it
/// would flatter the larger count.
double time_per_item(const std::function<double(int)>& time, int count);

/// The mean time of `count` calls of `operation`.
template <class Operation>
double nanoseconds_each(int count, Operation operation) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < count; ++i) operation();
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / count;
}

}  // namespace bench
