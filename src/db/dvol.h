// Dynamic objects: created, deleted, moved and renamed at run time. The caller holds the database lock; `sts` may be
// null. Each change is announced to the other nodes, which releases the lock once the change is complete. An object
// that another process deletes in that time comes back as null with `GDH__NOSUCHOBJ`.
#pragma once

#include "base/name_parser.h"
#include "db/gdb.h"

/// Creates the object `pn` in a dynamic volume, with a zeroed body of `size` bytes or the class's size if that is more.
/// A null `oid` takes the volume's next free identity. Fails with `GDH__NOSUCHOBJ` (a name that is an identity),
/// `GDH__BADNAME`, `GDH__BADPARENT`, `GDH__STATICVOL`, `GDH__DUPLNAME`, `HASH__NOTFOUND` (the class), `HASH__DUPLICATE`
/// (the identity) or the pool's status (the size).
gdb_sObject* dvol_CreateObject(orv_tStatus* sts, cdh_sParseName* pn, orv_tCid cid, orv_tUInt32 size, orv_tOid oid);

/// Deletes a childless object of a dynamic volume. Its body stays until its last direct link is cancelled.
/// Fails with `GDH__VOLDELETE`, `GDH__BADOBJTYPE` (an alias or mount client outside a dynamic volume), `GDH__CHILDREN`
/// or the status of the lookup.
orv_tBoolean dvol_DeleteObject(orv_tStatus* sts, orv_tOid oid);

/// Makes a native object the last child of `poid` in the same volume; a null `poid` means the top. Fails with
/// `GDH__NOTMOVABLE`, `GDH__BADPARENT`, `GDH__CHILDSELF`, `GDH__NOSUCHOBJ`, `GDH__REMOTE` or `GDH__DUPLNAME`.
gdb_sObject* dvol_MoveObject(orv_tStatus* sts, orv_tOid oid, orv_tOid poid);

/// Gives an object of a dynamic volume the first segment of `pn` as its name. Fails with `HASH__NOTFOUND`,
/// `GDH__STATICVOL`, `GDH__BADARG` (a volume object), `GDH__BADNAME` or `GDH__DUPLNAME`.
gdb_sObject* dvol_RenameObject(orv_tStatus* sts, orv_tOid oid, const cdh_sParseName* pn);

/// Counts up the volume's `next_oid` and returns it, whether it is in use or not.
orv_tOid vol_Oid(orv_tStatus* sts, gdb_sVolume* vp, orv_tCid cid);
