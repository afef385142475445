// Reads by name among a node's signals, over the take and give of a semaphore that every database call must pay.
#pragma once

namespace bench {

struct ReadsByName {
  const char* name;
  int objects;   ///< Signals of the node, each read once in a pass in shuffled order.
  int passes;    ///< Over all of them, in one sample.
  double limit;  ///< Of the ratio.
};

/// Creates the node in this process, which can have only one in its life, and prints the comparison's line.
void compare_reads_by_name(const ReadsByName& reads);

}  // namespace bench
