// Making, pinning and freeing the records of objects.
#include "base/cdh.h"
#include "db/internal.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_gdb"};

void require_native(const gdb_sObject& object, int line = __builtin_LINE()) {
  kModule.require(is_native(object), "op->l.flags.b.isNative", line);
}

void require_unlinked(const gdb_sObject& object) {
  kModule.require(is_alone(object.l.obj_ll), "pool_QisUnlinked(&op->l.obj_ll)");
  kModule.require(is_alone(object.l.oid_htl), "pool_QisUnlinked(&op->l.oid_htl)");
  kModule.require(is_alone(object.l.family_htl), "pool_QisUnlinked(&op->l.family_htl)");
  kModule.require(is_alone(object.u.n.cid_ll), "pool_QisUnlinked(&op->u.n.cid_ll)");
  kModule.require(is_alone(object.u.n.cli_ll), "pool_QisUnlinked(&op->u.n.cli_ll)");
  kModule.require(is_alone(object.u.n.sib_ll), "pool_QisUnlinked(&op->u.n.sib_ll)");
}

}  // namespace

gdb_sObject* gdb_AddObject(orv_tStatus* sts, const char* name, orv_tOid oid, orv_tCid cid, orv_tUInt32 size,
                           orv_tOid poid, net_mGo iflags, orv_tOid soid) {
  auto* object = shm::allocate<gdb_sObject>(sts, gdbroot->pool);
  if (object == nullptr) return nullptr;

  object->g.oid = oid;
  object->g.cid = cid;
  cdh_Family(&object->g.f, name, poid);
  object->g.soid = soid;
  object->g.flags = iflags;
  object->g.size = (iflags & net_mGo_isAliasClient) ? 0 : size;
  return object;
}

gdb_sScObject* gdb_AddScObject(orv_tStatus* sts, orv_tOid oid, orv_tCid cid, orv_tUInt32 size, orv_tOid poid,
                               orv_tUInt32 aidx, orv_tUInt32 elem, gdb_mSc flags) {
  auto* object = shm::allocate<gdb_sScObject>(sts, gdbroot->pool);
  if (object == nullptr) return nullptr;

  *object = {
      .oid = oid, .cid = cid, .poid = poid, .aidx = aidx, .elem = elem, .flags = flags | gdb_mSc_isSc, .size = size};
  return object;
}

void gdb_RemoveObject(orv_tStatus* sts, gdb_sObject* op) {
  require_lock(kModule);
  kModule.require(op != nullptr, "op != NULL");
  require_native(*op);
  require_unlinked(*op);

  if (op->u.n.dlcount != 0 || !is_alone(op->u.n.sib_lh)) {
    op->u.n.flags |= gdb_mNo_pendingDelete;
    return;
  }

  if (op->u.n.body != pool_cNRef) {
    kModule.require(op->g.size > 0, "op->g.size > 0");
    pool_FreeReference(sts, gdbroot->rtdb, op->u.n.body);
  }
  pool_Free(sts, gdbroot->pool, op);
}

gdb_sObject* gdb_LockObject(orv_tStatus* /*sts*/, gdb_sObject* op) {
  require_lock(kModule);
  require_native(*op);

  ++op->u.n.dlcount;
  return op;
}

orv_tBoolean gdb_UnlockObject(orv_tStatus* sts, gdb_sObject* op) {
  require_lock(kModule);
  require_native(*op);

  --op->u.n.dlcount;
  if (op->u.n.dlcount == 0 && (op->u.n.flags & gdb_mNo_pendingDelete)) gdb_RemoveObject(sts, op);
  return true;
}
