// The node's real-time database: creating and attaching it, and making its records. Includes all its shared layouts.
// Unless a declaration says otherwise, the caller holds the database lock and `sts` may be null.
#pragma once

#include "base/codes.h"
#include "base/types.h"
#include "db/cache_records.h"
#include "db/class_records.h"
#include "db/flags.h"
#include "db/link_records.h"
#include "db/lock.h"
#include "db/navigation.h"
#include "db/object_records.h"
#include "db/root.h"
#include "db/volume_records.h"

/// Creates the database in `TMPDIR` and sets `gdbroot`; for the init process, without the lock. Raises the counts in
/// `ip` to what is used. `sts` must not be null. A database that already exists is a bugcheck.
gdb_sLocal* gdb_CreateDb(orv_tStatus* sts, gdb_sInit* ip);

/// Attaches the process to the database and, under `name`, to the message system, and sets `gdbroot`. Once per process,
/// without the lock. `qid`, which may be null, asks for and receives the identity of the process's reply queue.
/// Null with `GDH__DBLOCK` if there is no database, `GDH__REVLEVEL` if it has another layout, or the message system's
/// status.
gdb_sLocal* gdb_MapDb(orv_tStatus* sts, qcom_sQid* qid, const char* name);

/// Removes the segments, semaphore and files of the database that `gdbroot` names, or without a root of the one in
/// `TMPDIR`. Without the lock, after all other processes have left.
void gdb_UnlinkDb();

/// Has no effect.
void gdb_BuildGlobalDatabase(orv_tOid systemobject, orv_tOid nodeobject);

/// The order of the tree `catt_tt`: by embedded class, host class and index.
int compCatt(ptree_sTable* tp, ptree_sNode* x, ptree_sNode* y);

// The adders find a record or make it. One that exists gives `GDB__ALRADD`, or with `gdb_mAdd_onlyNew` null and
// `GDB__DUPLADD`. Their records live as long as the database.
using gdb_mAdd = orv_tBitMask;
inline constexpr gdb_mAdd gdb_mAdd_findOrAdd = 0;
inline constexpr gdb_mAdd gdb_mAdd_onlyNew = 1U << 0;

gdb_sVolume* gdb_AddVolume(orv_tStatus* sts, orv_tVid vid, gdb_mAdd flags);

gdb_sClass* gdb_AddClass(orv_tStatus* sts, orv_tCid cid, gdb_mAdd flags);

/// A null `soid` gives null and leaves the status alone.
gdb_sMountServer* gdb_AddMountServer(orv_tStatus* sts, orv_tOid soid, gdb_mAdd flags);

/// The object `soid` must be in `oid_ht`; it is marked as an alias server.
gdb_sAliasServer* gdb_AddAliasServer(orv_tStatus* sts, orv_tOid soid, gdb_mAdd flags);

/// A node that is known is returned whatever `flags` says, and the status is left alone.
gdb_sNode* gdb_AddNode(orv_tStatus* sts, orv_tNid nid, gdb_mAdd flags);

/// Makes or completes the record of a volume that is being loaded. Without a `name` it is named after its identity.
/// `format` is read only for a native volume. A name that is taken is a bugcheck.
gdb_sVolume* gdb_LoadVolume(orv_tStatus* sts, orv_tVid vid, const char* name, orv_tCid cid, orv_tNid nid,
                            orv_tTime time, gdb_mLoad iload, const co_mFormat* format);

/// Moves a class, with its list of objects, into a new record with room for `acount` attributes, and frees `cp`.
/// If the pool is exhausted: null, and `cp` stays as it was.
gdb_sClass* gdb_ReAddClass(orv_tStatus* sts, gdb_sClass* cp, unsigned acount);

/// Makes an object's record, for `vol_LinkObject` to link. An alias client gets no body, whatever `size` says.
gdb_sObject* gdb_AddObject(orv_tStatus* sts, const char* name, orv_tOid oid, orv_tCid cid, orv_tUInt32 size,
                           orv_tOid poid, net_mGo iflags, orv_tOid soid);

/// Makes a sub-class object's record, for `vol_LinkScObject` to link.
gdb_sScObject* gdb_AddScObject(orv_tStatus* sts, orv_tOid oid, orv_tCid cid, orv_tUInt32 size, orv_tOid poid,
                               orv_tUInt32 aidx, orv_tUInt32 elem, gdb_mSc flags);

/// Frees an unlinked native object and its body; while it is pinned or has children, marks it `pendingDelete` instead.
void gdb_RemoveObject(orv_tStatus* sts, gdb_sObject* op);

/// Pins a native object: its record and body stay in place even if it is deleted. Returns `op`.
gdb_sObject* gdb_LockObject(orv_tStatus* sts, gdb_sObject* op);

/// Releases one pin; the last one frees an object that was deleted meanwhile. Returns true.
orv_tBoolean gdb_UnlockObject(orv_tStatus* sts, gdb_sObject* op);
