// Direct links, which keep an object's body in place for a process that holds its address. The caller holds the
// database lock.
#pragma once

#include "db/gdb.h"
#include "db/mvol.h"

/// Records a link of this process to `arp` and pins the native object `ap->op`. Cannot fail; leaves the status alone.
dl_sLink* dl_Create(orv_tStatus* sts, const mvol_sAttribute* ap, const orv_sAttrRef* arp);

/// Removes a link and its pin, or reports `GDH__DLID`. `sts` may be null.
void dl_Cancel(orv_tStatus* sts, orv_tDlid dlid);

/// Cancels every link of the process `user`. Nothing does that for a process that dies.
void dl_CancelUser(pid_t user);

/// Tells the subscription servers of an object that it is going away.
void sub_UnlinkObject(gdb_sObject* op);
