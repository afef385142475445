// Sleeping on a queue, and keeping its record for as long as somebody does.
#pragma once

#include <ctime>
#include <optional>

#include "messaging/qdb.h"

namespace orv::messaging {

/// A time of the monotonic clock, or none for a wait without limit.
using Deadline = std::optional<timespec>;

Deadline deadline_after(int tmo);

/// Makes the mutex and the condition of a new queue.
void init_wait_lock(qdb_sQlock& lock);

/// `qos_WaitQue` to a deadline. After `QCOM__NOQ` the record is gone.
orv_tStatus wait_until(qdb_sQue* queue, const Deadline& deadline);

/// Frees the record of a queue that has been removed, or wakes its sleepers, of which the last then does.
void retire(qdb_sQue* queue);

/// For a thread that exits the process, and holds no message lock: ends the wait that a signal interrupted, if any.
void abandon_wait();

/// For a process that has left and is about to end: gives its woken threads a moment to free their queues' records.
void let_sleepers_leave();

}  // namespace orv::messaging
