// The message system's pool and lists, as its own files use them. All of it needs the message lock.
#pragma once

#include <initializer_list>

#include "base/codes.h"
#include "base/status.h"
#include "messaging/qdb.h"

namespace orv::messaging {

/// The buffers in a list of an application or a queue, and the segments of a base.
inline constexpr shm::Link<qdb_sBuffer> kListed{offsetof(qdb_sBuffer, c.ll)};
inline constexpr shm::Link<qdb_sBuffer> kSegments{offsetof(qdb_sBuffer, s.seg_ll)};

/// A zero-filled record, or null with the pool's status. A full pool does not end the process, whatever `status` is.
template <class Record>
Record* allocate(orv_tStatus* status, orv_tUInt32 size = sizeof(Record)) {
  orv_tStatus sts = QCOM__SUCCESS;
  Record* record = shm::allocate<Record>(&sts, &qdb->pool, size);
  return report(status, sts, record);
}

inline void deallocate(void* record) { pool_Free(nullptr, &qdb->pool, record); }

inline pool_tRef reference_of(const void* record) { return pool_ItemReference(nullptr, &qdb->pool, record); }

inline void init_links(std::initializer_list<pool_sQlink*> links) {
  for (pool_sQlink* link : links) pool_Qinit(nullptr, &qdb->pool, link);
}

inline bool is_empty(const pool_sQlink& head) { return pool_QisEmpty(nullptr, &qdb->pool, &head); }
inline bool is_linked(const pool_sQlink& link) { return pool_QisLinked(nullptr, &qdb->pool, &link); }

/// Takes `link` out of its list, if it is in one.
inline void unlink(pool_sQlink& link) { pool_Qremove(nullptr, &qdb->pool, &link); }

/// Moves `link` from wherever it is to the end of a list.
inline void append(pool_sQlink& head, pool_sQlink& link) {
  unlink(link);
  pool_QinsertPred(nullptr, &qdb->pool, &link, &head);
}

/// Moves `link` from wherever it is to the front of a list.
inline void prepend(pool_sQlink& head, pool_sQlink& link) {
  unlink(link);
  pool_QinsertSucc(nullptr, &qdb->pool, &link, &head);
}

/// `shm::members` in the message pool.
template <class Link>
auto members(const pool_sQlink& head, Link link) {
  return shm::members(&qdb->pool, &head, link);
}

}  // namespace orv::messaging
