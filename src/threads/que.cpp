#include "threads/que.h"

#include <cstdlib>

#include "base/status.h"

using namespace orv;
using threads::MutexLock;

namespace {

/// The first item, or null. Links without an item are dropped on the way, so that none hides the items behind it.
void* take_item(que_sQue& queue) {
  while (!lst_IsEmpty(nullptr, &queue.lh)) {
    if (void* item = lst_RemoveSucc(nullptr, &queue.lh, nullptr)) return item;
  }
  return nullptr;
}

}  // namespace

que_sQue* que_Create(orv_tStatus* status, que_sQue* qp) {
  if (qp == nullptr) qp = static_cast<que_sQue*>(std::calloc(1, sizeof *qp));
  if (qp == nullptr) return report(status, QUE__INSVIRMEM, nullptr);

  thread_CondInit(&qp->cond);
  thread_MutexInit(&qp->mutex);
  lst_Init(nullptr, &qp->lh, nullptr);
  return report(status, QUE__SUCCESS, qp);
}

void que_Put(orv_tStatus* status, que_sQue* qp, lst_sEntry* lp, void* item) {
  report(status, QUE__SUCCESS);

  const MutexLock lock(&qp->mutex);
  lst_InsertPred(nullptr, &qp->lh, lp, item);
  thread_CondSignal(&qp->cond);
}

void* que_Get(orv_tStatus* status, que_sQue* qp, const orv_tDeltaTime* tp, void* tmo_item) {
  const MutexLock lock(&qp->mutex);

  for (orv_tStatus sts = QUE__SUCCESS;; sts = thread_CondTimedWait(&qp->cond, &qp->mutex, tp)) {
    // An item that arrives just as the wait runs out is still a success.
    if (void* item = take_item(*qp)) return report(status, ok(sts) ? sts : QUE__SUCCESS, item);
    if (failed(sts)) return report(status, sts, tmo_item);
  }
}
