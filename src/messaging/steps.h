// Steps that several of the message system's operations have in common. All of them need the message lock.
#pragma once

#include "base/bytes.h"
#include "messaging/qdb.h"

namespace orv::messaging {

/// What an application or a queue is called that was given no name.
inline constexpr char kUnknownName[] = "\"unknown name\"";

/// A private queue of this process; else null, with `QCOM__NOTOWNED` if there is such a queue.
qdb_sQue* own_queue(orv_tStatus* status, const qcom_sQid* qid);

void remove_bond(qdb_sQbond* bond);

/// True for a reference whose base has no other.
bool is_last_reference(const qdb_sBuffer& buffer);

/// Releases every buffer of a list, and each base that loses its last reference by that.
void release_all(pool_sQlink& head);

/// True unless the reader brings a buffer of its own.
inline bool reads_in_place(const qcom_sGet* gp) { return gp == nullptr || gp->data == nullptr; }

/// Sends a message of the system's own; `info.size` is set from `body`.
void post(orv_tStatus* status, qdb_sQue* queue, const qdb_sInfo& info, ByteView body);

/// Posts to `qcom_cQnetEvent`, if the node has that queue.
void post_net_event(orv_tStatus* status, qcom_eStype event, ByteView body);

}  // namespace orv::messaging
