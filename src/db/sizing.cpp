// How large a new database is made.
#include <algorithm>

#include "base/errh.h"
#include "db/setup.h"

namespace orv::db {
namespace {

// Turns the requested record counts into initial and extension sizes, in bytes, for the two pools.
// The counts are raised first, because the first pool's size is the sum of the raised counts times
// their record sizes; the rtdb pool starts from its own requested size plus a half. Both have the
// same floor, and both extend by an eighth of their initial size. The results overwrite the input.
constexpr orv_tUInt32 kMinPoolSize = 600000;
constexpr orv_tUInt32 kExtensionsPerPool = 8;

/// A cached class version with a typical number of attributes.
constexpr orv_tUInt32 kCachedClassSize = 736;

void raise_to(orv_tUInt32& count, orv_tUInt32 minimum) { count = std::max(count, minimum); }

// Adds a half, rounded down: 5 gives 7.
orv_tUInt32 with_headroom(orv_tUInt32 amount) { return amount + amount / 2; }

void raise_counts(gdb_sInit& init) {
  raise_to(init.volumes, 30);
  raise_to(init.classes, 300);
  raise_to(init.nodes, 10);
  raise_to(init.ccvolumes, 150);
  raise_to(init.cclasses, 300);
  raise_to(init.mountServers, 100);
  raise_to(init.aliasServers, 50);
  raise_to(init.subServers, 500);
  raise_to(init.subClients, 2000);
  raise_to(init.sanServers, 200);
  raise_to(init.scObjects, 300);
  raise_to(init.cvol_max, 2000);
  raise_to(init.cvol_min, 1900);

  // `cvol_max` has to be at its minimum before it is added here. 100 objects with 2000 cached ones
  // make 2100, and 3150 with headroom. A second run on the result would add the cache and the
  // headroom again.
  init.objects = with_headroom(init.objects + init.cvol_max);
  raise_to(init.objects, 3000);
}

/// Logs what each kind of record takes, and gives the sum.
orv_tUInt32 bytes_of_records(const gdb_sInit& init) {
  orv_tUInt32 total = 0;
  // Logging and summing share one call, so a kind of record that is not passed here adds nothing
  // to the pool size.
  const auto add = [&total](const char* format, orv_tUInt32 count, orv_tUInt32 size) {
    errh_Info(format, count, count * size);
    total += count * size;
  };

  add("Objects      : %d : %d bytes", init.objects, sizeof(gdb_sObject));
  add("Volumes      : %d : %d bytes", init.volumes, sizeof(gdb_sVolume));
  add("Classes      : %d : %d bytes", init.classes, sizeof(gdb_sClass));
  add("Nodes        : %d : %d bytes", init.nodes, sizeof(gdb_sNode));
  add("Mount servers: %d : %d bytes", init.mountServers, sizeof(gdb_sMountServer));
  add("Alias servers: %d : %d bytes", init.aliasServers, sizeof(gdb_sAliasServer));
  add("Sub servers  : %d : %d bytes", init.subServers, sizeof(sub_sServer));
  add("Sub clients  : %d : %d bytes", init.subClients, sizeof(sub_sClient));
  add("San servers  : %d : %d bytes", init.sanServers, kSanServerSize);
  // Logged only: the cached objects are already part of `init.objects`.
  errh_Info("Cache\t  : %d", init.cvol_max);
  add("Cached classes: %d : %d bytes", init.cclasses, kCachedClassSize);
  add("Cached class volumes: %d : %d bytes", init.ccvolumes, sizeof(gdb_sCclassVolume));
  add("Sub class objects: %d : %d bytes", init.scObjects, sizeof(gdb_sScObject));
  return total;
}

}  // namespace

void evaluate_sizes(gdb_sInit& init) {
  raise_counts(init);

  init.pool_isize = std::max(bytes_of_records(init), kMinPoolSize);
  init.pool_esize = init.pool_isize / kExtensionsPerPool;
  errh_Info("Pool isize   : %d, esize: %d", init.pool_isize, init.pool_esize);

  // A request of 500000 becomes 750000 with extensions of 93750; one of 300000 becomes 450000,
  // which the floor lifts to 600000, with extensions of 75000.
  init.rtdb_isize = std::max(with_headroom(init.rtdb_isize), kMinPoolSize);
  init.rtdb_esize = init.rtdb_isize / kExtensionsPerPool;
  errh_Info("Rtdb isize   : %d, esize: %d", init.rtdb_isize, init.rtdb_esize);
}

}  // namespace orv::db
