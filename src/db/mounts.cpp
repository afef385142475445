// The records that connect alias and mount clients with their servers, and mounted volumes with their nodes.
#include "base/text.h"
#include "classes/identities.h"
#include "classes/system.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

/// Ties a new server in a mounted volume to its object and its node, as far as those are known yet.
void connect_server(gdb_sMountServer& server, const gdb_sVolume& volume) {
  // An object not yet known here is tied to the record later, when `vol_LinkObject` enters it.
  if (gdb_sObject* object = object_by_id(nullptr, server.oid)) {
    server.msor = reference_of(object);
    object->l.flags |= gdb_mLo_isMountServer;
  }

  gdb_sNode* node = node_by_id(nullptr, volume.g.nid);
  // A volume whose node is unknown, or known only under the null identity, leaves the server out
  // of any node's list.
  if (node != nullptr && node->nid != orv_cNNid) push_back(node->nodms_lh, server.nodms_ll);
}

/// The identity of the object that a MountDynObject names; null on failure.
orv_tOid object_to_mount(orv_tStatus* sts, const gdb_sObject& client) {
  const auto* body = static_cast<const orv_s_MountDynObject*>(vol_ObjectToAddress(sts, &client));
  if (body == nullptr) return report(sts, GDH__RTDBNULL, orv_cNOid);
  if (client.g.cid != orv_eClass_MountDynObject) return report(sts, GDH__BADARG, orv_cNOid);
  // Must come before the name is read, as a smaller object would be read beyond its end.
  if (client.g.size < sizeof *body) return report(sts, GDH__RTDBNULL, orv_cNOid);

  // One character longer than the field, to leave room for a terminator after a name that fills
  // it.
  char name[sizeof body->Object + 1];
  copy_text(name, text_of(body->Object));

  cdh_sParseName parsed;
  if (cdh_ParseName(sts, &parsed, orv_cNObjid, name, 0) == nullptr) return orv_cNOid;

  // Aliases and mounts on the way are followed, so the identity returned can differ from that of
  // the object literally named.
  const gdb_sObject* server = vol_NameToObject(sts, &parsed, gdb_mLo_allKinds, vol_mTrans_all);
  if (server == nullptr || server->g.oid == orv_cNOid) return report(sts, GDH__NOMOUNTOBJECT, orv_cNOid);
  return server->g.oid;
}

}  // namespace

gdb_sAliasServer* vol_AddAliasClient(orv_tStatus* sts, gdb_sObject* op) {
  // `cli_ll` can be in one list at a time, and pushing it twice would corrupt the list. The flag
  // guards against that and lets `unlink_native_part` know that there is a link to undo.
  kModule.require(!(op->u.n.flags & gdb_mNo_inAliasClientList), "!op->u.n.flags.b.inAliasClientList");

  gdb_sAliasServer* server = gdb_AddAliasServer(sts, op->g.soid, gdb_mAdd_findOrAdd);
  if (server == nullptr) return nullptr;

  push_back(server->cli_lh, op->u.n.cli_ll);
  op->u.n.flags |= gdb_mNo_inAliasClientList;
  return server;
}

gdb_sMountServer* vol_AddMountClient(orv_tStatus* sts, gdb_sObject* op) {
  kModule.require(is_native(*op), "op->l.flags.b.isNative");
  kModule.require(op->g.flags & net_mGo_isMountClient, "op->g.flags.b.isMountClient");
  kModule.require(!(op->u.n.flags & gdb_mNo_inMountClientList), "!op->u.n.flags.b.inMountClientList");

  // The server is found by `g.soid`, which must therefore be set before this call and stay the
  // same while the client is listed.
  gdb_sMountServer* server = vol_AddMountServer(sts, op->g.soid);
  if (server == nullptr) return nullptr;

  push_back(server->cli_lh, op->u.n.cli_ll);
  op->u.n.flags |= gdb_mNo_inMountClientList;
  return server;
}

gdb_sMountServer* vol_AddMountServer(orv_tStatus* sts, orv_tOid soid) {
  // Returning a known record at once is what keeps `volms_ll` from being pushed a second time.
  if (gdb_sMountServer* known = mount_server_by_id(nullptr, soid)) return known;

  gdb_sMountServer* server = gdb_AddMountServer(sts, soid, gdb_mAdd_findOrAdd);
  if (server == nullptr) return nullptr;

  // The volume may be unknown so far; a bare record is then made to hold the list of its mount
  // servers. Object and node are connected only if it is already marked as mounted.
  gdb_sVolume* volume = gdb_AddVolume(sts, soid.vid, gdb_mAdd_findOrAdd);
  if (volume == nullptr) return nullptr;

  push_back(volume->l.volms_lh, server->volms_ll);
  if (volume->l.flags & gdb_mLv_isMounted) connect_server(*server, *volume);
  return server;
}

gdb_sVolume* vol_MountVolume(orv_tStatus* sts, orv_tVid vid) {
  require_lock(kModule);

  gdb_sVolume* volume = gdb_AddVolume(sts, vid, gdb_mAdd_findOrAdd);
  // Only marks the volume, so mounting it again changes nothing.
  if (volume != nullptr) volume->l.flags |= gdb_mLv_isMounted;
  return volume;
}

gdb_sMountedOn* vol_AddMountedOn(orv_tStatus* sts, orv_tVid vid, gdb_sNode* np) {
  gdb_sVolume* volume = volume_by_id(sts, vid);
  if (volume == nullptr) return nullptr;
  // Other nodes can mount only volumes that are native here. The test also has to precede the use
  // of `volmo_lh`, which lies in the native part of the record.
  if (!(volume->l.flags & gdb_mLv_isNative)) return report(sts, GDH__NOSUCHVOL, nullptr);

  auto* mounted = shm::allocate<gdb_sMountedOn>(sts, gdbroot->pool);
  if (mounted == nullptr) return nullptr;

  *mounted = {.nid = np->nid, .vid = vid, .vr = reference_of(volume), .nr = reference_of(np)};
  push_back(np->nodmo_lh, mounted->nodmo_ll);
  push_back(volume->u.n.volmo_lh, mounted->volmo_ll);
  return mounted;
}

void vol_RemoveMountedOn(orv_tStatus* sts, gdb_sMountedOn* mop) {
  // The record is in two lists, its volume's and its node's, and must leave both before its memory
  // goes back to the pool.
  unlink(mop->volmo_ll);
  unlink(mop->nodmo_ll);
  pool_Free(sts, gdbroot->pool, mop);
}

void vol_RemoveMountClient(orv_tStatus* /*sts*/, gdb_sObject* /*op*/) {}

gdb_sMountServer* vol_RemoveMountServer(orv_tStatus* status, orv_tOid /*oid*/) {
  return report(status, GDH__SUCCESS, nullptr);
}

void vol_MountDynObject(orv_tStatus* sts, gdb_sObject* op) {
  if (op->g.oid.vid != gdbroot->db->vid) kModule.bugcheck(GDH__WEIRD, "only root volumes can mount");

  const orv_tOid soid = object_to_mount(sts, *op);
  // On failure the object keeps its former `soid`, and the reason is in `sts`.
  if (soid == orv_cNOid) return;

  op->g.soid = soid;
  // Marked as mounted before the client is added, so that `vol_AddMountServer` connects a new
  // server to its object and node straight away.
  if (vol_MountVolume(sts, soid.vid) == nullptr) return;
  kModule.require(cdh_ObjidIsEqual(op->g.soid, soid), "cdh_ObjidIsEqual(op->g.soid, soid)");

  // The object must already be native and bear `isMountClient`; `vol_AddMountClient` demands both,
  // and neither is set here.
  if (!(op->u.n.flags & gdb_mNo_inMountClientList)) vol_AddMountClient(sts, op);
}
