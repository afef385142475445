// The checks of the links of a pool's lists, which the list calls and the walks of hash chains share.
#pragma once

#include "shm/pool_queue.h"
#include "shm/pool_segment.h"

namespace orv::shm {

inline pool_sQlink* link_at(pool_sHead* php, pool_tRef r, orv_tStatus* sts = nullptr) {
  return address<pool_sQlink>(php, r, sts);
}

/// Logs why `item` failed `checkQ`.
[[gnu::cold]] void log_unsound(pool_sHead* php, const pool_sQlink* item);

/// True if `item` is where it says it is; else logs why not.
inline bool checkQ(pool_sHead* php, const pool_sQlink* item) {
  if (item != nullptr && link_at(php, item->self) == item) [[likely]]
    return true;
  log_unsound(php, item);
  return false;
}

/// `checkQ` of the link that the reference `r` led to. One that holds `r` itself passes without a second translation.
inline bool checkQ_reached(pool_sHead* php, const pool_sQlink* item, pool_tRef r) {
  return (item != nullptr && item->self == r) || checkQ(php, item);
}

/// `pool_Qsucc` of a link that has passed `checkQ` already, as each link of a walk has once it has been reached.
inline pool_sQlink* successor_of_sound(pool_sHead* php, const pool_sQlink* item) {
  if (item->flink == pool_cNRef) return nullptr;

  pool_sQlink* succ = link_at(php, item->flink);
  kPoolModule.require(checkQ_reached(php, succ, item->flink), "checkQ(php, succ)");
  kPoolModule.require(succ->blink == item->self, "succ->blink == item->self");
  kPoolModule.require(item->flink == succ->self, "item->flink == succ->self");
  return succ;
}

}  // namespace orv::shm
