// Reading and writing the objects of other nodes, by requests to their network handlers. The fetches that lookups make
// are declared in db/remote.h. The caller holds the process's database mutex throughout; these calls never touch it.
#pragma once

#include "db/gdb.h"
#include "db/mvol.h"
#include "db/remote.h"

namespace orv::remote {

/// The reference by which the owner knows what `given` resolved to. It does not know this node's mount objects, and
/// would transfer nothing for a size of 0.
orv_sAttrRef reference_for_owner(const orv_sAttrRef& given, const mvol_sAttribute& attribute);

}  // namespace orv::remote

// The two calls on data run without the database lock. `arp` is the native reference, as `mvol_AttributeToAref` makes
// it of `ap`. `ccp` is null if the owner has the same version of the class; else it is pinned, and `rarp` and `ridx`
// come from `ndc_NarefToRaref`. A result that is not null or false says only that a reply came: test `*sts`.

/// Reads at most `size` bytes to `p`, and returns `p`. A reply that is too short gives `GDH__SIZE`.
void* cvolc_GetObjectInfo(orv_tStatus* sts, const gdb_sNode* np, const orv_sAttrRef* arp, gdb_sCclass* ccp,
                          const orv_sAttrRef* rarp, orv_tUInt32 ridx, mvol_sAttribute* ap, void* p, orv_tUInt32 size);

/// Writes at most `size` bytes from `p`. Fewer bytes than the attribute has give `GDH__SIZE` if they end inside a value
/// that must be swapped, or if the owner has another version of the class and the attribute is not a single text.
/// So do data that the owner claims to be more than 16 MiB larger in its version.
orv_tBoolean cvolc_SetObjectInfo(orv_tStatus* sts, const gdb_sNode* np, const orv_sAttrRef* arp, const gdb_sCclass* ccp,
                                 const orv_sAttrRef* rarp, orv_tUInt32 ridx, mvol_sAttribute* ap, const void* p,
                                 orv_tUInt32 size);

// These three need the database lock, and do nothing for an object that is not a cached copy.

/// Marks a copy as just used.
void cvolc_TouchObject(gdb_sObject* op);

/// Keeps a copy from being evicted, until it is unlocked. Locks do not nest.
void cvolc_LockObject(orv_tStatus* sts, gdb_sObject* op);
void cvolc_UnlockObject(orv_tStatus* sts, gdb_sObject* op);

// The caller frees the two lists with `free`. A failure leaves the outputs alone.

/// The names of the files in `dir` that match `pattern`, on the node that owns the cached object `p_op`. Needs the
/// database lock, and releases it meanwhile.
void cvolc_FileList(orv_tStatus* sts, gdb_sObject* p_op, const char* dir, const char* pattern,
                    orv_tString40* filelist[], int* filecnt);

/// The objects of the `cidcnt` classes `cid` on the node `nid`, whose own volume must be mounted here. Without the
/// database lock, which it takes for its lookups.
void cvolc_ClassList(orv_tStatus* sts, orv_tNid nid, int cidcnt, const orv_tCid* cid, int attrobjects,
                     orv_sAttrRef* classlist[], int* listcnt);
