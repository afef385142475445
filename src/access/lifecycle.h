// Creating, deleting, moving and renaming objects while the node runs. Other nodes are told of each change. See
// access/gdh.h for the rules.
#pragma once

#include "base/types.h"

/// Creates an object in a dynamic volume (else GDH__STATICVOL), with a zeroed body of `size` bytes or the class's size
/// if that is larger. A null `req_oid` lets the volume choose the identity. `flags` and `soid` have no effect.
orv_tStatus gdh_CreateObject(const char* name, orv_tCid cid, unsigned size, orv_tOid* oid, orv_tOid req_oid,
                             orv_tBitMask flags, orv_tOid soid);

/// Deletes a dynamic object without children (else GDH__CHILDREN). Its body lives until its last direct link goes.
orv_tStatus gdh_DeleteObject(orv_tOid oid);

/// Gives an object another parent in its volume; a null `poid` makes it a top object.
orv_tStatus gdh_MoveObject(orv_tOid oid, orv_tOid poid);

/// Gives a dynamic object a new name of one segment.
orv_tStatus gdh_RenameObject(orv_tOid oid, const char* name);

/// Makes a local object refuse writes, direct links and most addresses, for good.
orv_tStatus gdh_SetObjectReadOnly(orv_tOid oid);

/// Mounts the root volume's dynamic mount objects that are not mounted yet. Ends normally with GDH__NO_TYPE.
orv_tStatus gdh_MountDynClients();
