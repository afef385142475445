// A queue through which the threads of a process hand each other items: any pointer-sized values but null. `status`
// may be null in every call.
#pragma once

#include "threads/lst.h"
#include "threads/thread.h"

struct que_sQue {
  thread_sMutex mutex;
  thread_sCond cond;
  lst_sEntry lh;
};

/// Initialises and returns `qp`. A null `qp` is allocated with `calloc`; failing that, null with `QUE__INSVIRMEM`.
que_sQue* que_Create(orv_tStatus* status, que_sQue* qp);

/// Appends `item` and wakes one waiter. The link `lp`, null or unlinked, is the queue's until the item is taken.
void que_Put(orv_tStatus* status, que_sQue* qp, lst_sEntry* lp, void* item);

/// Takes the first item, with a successful status. Waits for one as `thread_CondTimedWait` does with `tp`, afresh after
/// each wake-up; then returns `tmo_item` with `ERRNO__TIMEDOUT`.
void* que_Get(orv_tStatus* status, que_sQue* qp, const orv_tDeltaTime* tp, void* tmo_item);
