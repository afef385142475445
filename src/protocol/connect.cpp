/*
 * Connects the process to the message system under `net_mutex`, the same mutex that `NetLock`
 * takes when constructed and gives back when destroyed.
 */
#include "protocol/connect.h"

#include <pthread.h>

#include "base/codes.h"
#include "base/status.h"

namespace {

pthread_mutex_t net_mutex = PTHREAD_MUTEX_INITIALIZER;

}  // namespace

orv_tBoolean net_Connect(orv_tStatus* sts, qcom_sAid* aid, qcom_sQid* qid, qcom_sQattr* attr, const char* name) {
  if (pthread_mutex_init(&net_mutex, nullptr) != 0) return orv::report(sts, NET__MUTEXINIT, false);
  orv::report(sts, NET__SUCCESS);

  const orv::protocol::NetLock lock;
  // A failed `qcom_Init` ends the call, so no queue is created then.
  return qcom_Init(sts, aid, name) && qcom_CreateQ(sts, qid, attr, "neth");
}

namespace orv::protocol {

NetLock::NetLock() { pthread_mutex_lock(&net_mutex); }

NetLock::~NetLock() { pthread_mutex_unlock(&net_mutex); }

}  // namespace orv::protocol
