// A process's attachment to the net layer.
#pragma once

#include "base/types.h"
#include "messaging/qcom.h"

/// Attaches the process to the message system as `name`, and creates its queue "neth", on which net replies arrive.
/// Called once, before anything else of the net layer. `sts` and `attr` may be null. Fails with `NET__MUTEXINIT` or the
/// message system's status; a process whose queue could not be created stays attached.
orv_tBoolean net_Connect(orv_tStatus* sts, qcom_sAid* aid, qcom_sQid* qid, qcom_sQattr* attr, const char* name);

namespace orv::protocol {

/// Holds the mutex that serialises the net traffic of this process. The database lock may not be taken inside it.
class NetLock {
 public:
  NetLock();
  NetLock(const NetLock&) = delete;
  NetLock& operator=(const NetLock&) = delete;
  ~NetLock();
};

}  // namespace orv::protocol
