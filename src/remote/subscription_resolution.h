// Finding out which node serves a subscription client, and what that node calls the data. With the database lock.
#pragma once

#include "db/gdb.h"
#include "remote/cmvolc.h"

namespace orv::remote {

/// Sets a client's `sts`, `aref`, `raref` and `cclass`, and gives the node that owns its data, or else the unknown one.
/// May release the lock; null if the client was deleted meanwhile.
gdb_sNode* resolve_client(sub_sClient& client);

/// Makes `pin`, which may be empty, the client's, in place of the one that it had.
void set_class_version(sub_sClient& client, ClassPin pin);

}  // namespace orv::remote
