// A read by name among 100,000 objects, over the take and give of a semaphore that every database call must pay.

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

extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);

namespace {

constexpr int kObjects = 100'000;

thread_local std::size_t allocations = 0;

struct Name {
  char text[48];
};

std::vector<Name> shuffled_names() {
  std::vector<Name> names(kObjects);
  for (int i = 0; i < kObjects; ++i) orv::copy_text(names[i].text, bench::signal_name(i) + ".InitialValue");
  std::ranges::shuffle(names, std::mt19937(1));
  return names;
}

double read_each(const std::vector<Name>& names) {
  const std::size_t allocations_before = allocations;
  auto name = names.begin();
  const double time = bench::nanoseconds_each(kObjects, [&] {
    orv_tFloat32 value;
    if (orv::failed(gdh_GetObjectInfo(name++->text, &value, sizeof value))) throw std::runtime_error("a read failed");
  });
  if (allocations != allocations_before) throw std::runtime_error("a read allocated on the heap");
  return time;
}

/// With undo, like the database's lock, which must outlive a holder that is killed.
double take_and_give() {
  const int semaphore = semget(IPC_PRIVATE, 1, 0600);
  if (semaphore < 0) throw std::runtime_error("no semaphore");
  semctl(semaphore, 0, SETVAL, 1);

  sembuf take{0, -1, SEM_UNDO};
  sembuf give{0, 1, SEM_UNDO};
  const double time = bench::nanoseconds_each(kObjects, [&] {
    semop(semaphore, &take, 1);
    semop(semaphore, &give, 1);
  });
  semctl(semaphore, 0, IPC_RMID);
  return time;
}

}  // namespace

extern "C" void* malloc(std::size_t size) {
  ++allocations;
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) {
  ++allocations;
  return __libc_calloc(count, size);
}

int main() {
  const bench::QuietSurroundings surroundings;
  standin::Description plant;
  bench::add_signals<orv_sClass_Ai>(plant, kObjects);
  const standin::Node node(plant);
  const std::vector<Name> names = shuffled_names();

  bench::compare({.name = "read_by_name",
                  .limit = 2.0,
                  .unit = "ns",
                  .ours = [&] { return read_each(names); },
                  .floor = take_and_give});
}
