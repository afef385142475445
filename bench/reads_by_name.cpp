/*
 * Times reads of signal attributes by full name in shuffled order, over bare takes and gives of a
 * System V semaphore. It also replaces `malloc` and `calloc` for the whole program with versions
 * that count calls per thread, so that a sample can fail if a read used the heap. The node and the
 * names are set up once, and all samples then share them.
 */
#include "bench/reads_by_name.h"

#include <sys/sem.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <vector>

#include "access/gdh.h"
#include "base/text.h"
#include "bench/compare.h"
#include "bench/quiet_node.h"
#include "bench/signals.h"
#include "standin/node.h"

// glibc's own entry points to its allocator. The replacements below forward to them, as calling
// `malloc` there would recurse without end.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);

namespace bench {
namespace {

// One counter per thread, so allocations of the log reader or another thread don't fail a sample
// of the reading thread.
thread_local std::size_t allocations = 0;

struct Name {
  // The longest name in use, such as "Site-Unit999-Signal99.InitialValue", has 34 characters.
  // Fixed arrays also keep the text inside the vector, with no further pointer to follow for each
  // name.
  char text[48];
};

std::vector<Name> shuffled_names(int count) {
  std::vector<Name> names(count);
  for (int i = 0; i < count; ++i) orv::copy_text(names[i].text, signal_name(i) + ".InitialValue");
  // A fixed seed gives the same order in each run, while the shuffle keeps neighbouring reads from
  // falling on neighbouring objects.
  std::ranges::shuffle(names, std::mt19937(1));
  return names;
}

double read_each(const std::vector<Name>& names, int passes) {
  const std::size_t allocations_before = allocations;
  const int count = static_cast<int>(names.size());
  int next = 0;
  const double time = nanoseconds_each(count * passes, [&] {
    orv_tFloat32 value;
    if (orv::failed(gdh_GetObjectInfo(names[next].text, &value, sizeof value)))
      throw std::runtime_error("a read failed");
    // Wraps by comparison rather than by a division, which would add to the measured time. With
    // 1,000 names and 100 passes it returns to 0 a hundred times.
    next = next + 1 == count ? 0 : next + 1;
  });
  // Checked once after the clock has stopped, so the check costs the reads nothing.
  if (allocations != allocations_before) throw std::runtime_error("a read allocated on the heap");
  return time;
}

/// With undo, like the database's lock, which must outlive a holder that is killed.
double take_and_give(int count) {
  const int semaphore = semget(IPC_PRIVATE, 1, 0600);
  if (semaphore < 0) throw std::runtime_error("no semaphore");
  // Starts at 1, so the first take succeeds without waiting, and each give restores it for the
  // next.
  semctl(semaphore, 0, SETVAL, 1);

  sembuf take{0, -1, SEM_UNDO};
  sembuf give{0, 1, SEM_UNDO};
  const double time = nanoseconds_each(count, [&] {
    semop(semaphore, &take, 1);
    semop(semaphore, &give, 1);
  });
  // A System V semaphore outlives its process, so each sample must remove its own.
  semctl(semaphore, 0, IPC_RMID);
  return time;
}

}  // namespace

void compare_reads_by_name(const ReadsByName& reads) {
  const QuietSurroundings surroundings;
  standin::Description plant;
  add_signals<orv_sClass_Ai>(plant, reads.objects);
  const standin::Node node(plant);
  const std::vector<Name> names = shuffled_names(reads.objects);

  compare({.name = reads.name,
           .limit = reads.limit,
           .unit = "ns",
           .ours = [&] { return read_each(names, reads.passes); },
           .floor = [&] { return take_and_give(reads.objects * reads.passes); }});
}

}  // namespace bench

extern "C" void* malloc(std::size_t size) {
  ++bench::allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  ++bench::allocations;
  return __libc_calloc(count, size);
}
