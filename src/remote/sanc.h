// Asking for the alarm and block levels of other nodes' objects. The node's network handler sends the requests and
// stores the answers in the cached copies. The caller holds the database lock; `sts` may be null.
#pragma once

#include "db/gdb.h"

/// Asks for the levels of a cached copy, or renews the request. False with `SAN__NATIVE` for an object of this node.
orv_tBoolean sanc_Subscribe(orv_tStatus* sts, gdb_sObject* op);

/// Does so for each cached object of `np` that is mounted here.
void sanc_SubscribeMountServers(orv_tStatus* sts, gdb_sNode* np);

namespace orv::remote {

/// Takes a cached copy out of whichever of its node's three lists it is in.
void forget_alarm_request(gdb_sObject& object);

}  // namespace orv::remote
