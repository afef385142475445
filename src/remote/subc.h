// Subscription clients: standing orders for the value of an attribute, which the owning node then sends at an interval.
// The node's network handler stores what arrives. The caller holds the database lock, except for `subc_SetDefaults`.
#pragma once

#include <sys/types.h>

#include "db/gdb.h"

/// Makes a client of this process for the attribute `name`, or for `arp` if that is null, last in the list `lh`.
/// Ends the process if the pool is exhausted.
sub_sClient* subc_Create(const char* name, const orv_sAttrRef* arp, pool_sQlink* lh);

/// Moves the clients of `lh`, or unless `oid` is null only those of that object, to the lists of their owning nodes,
/// and orders their data. One that cannot be resolved goes to the unknown node, with the reason in its `sts`. One whose
/// owner has another version of the class pins that version, which then has its table. Releases the lock meanwhile.
void subc_ActivateList(pool_sQlink* lh, orv_tOid oid);

/// Deletes the clients of a list, with their user buffers. The owning nodes are not told.
void subc_CancelList(pool_sQlink* lh);

/// Deletes the activated clients of a process.
void subc_CancelUser(pid_t subscriber);

/// Lets go of the message that holds a client's latest data. The last client to do so frees it.
void subc_RemoveFromMessage(sub_sClient* cp);

/// Marks a client's data as not current, and zeroes its user buffer.
void subc_SetOld(sub_sClient* cp);

/// Sets the interval and the time-out, in milliseconds, of the clients that this process makes from now on. A negative
/// value changes nothing; 0 stands for 1000 and 10000.
void subc_SetDefaults(orv_tInt32 dt, orv_tInt32 tmo);
