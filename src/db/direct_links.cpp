// Direct links, and the subscription servers of an object that goes away.
#include "base/cdh.h"
#include "db/dl.h"
#include "db/internal.h"

using namespace orv;
using namespace orv::db;

namespace {

// Keeps the direct links by which processes pin native objects, and detaches subscription servers
// from an object that goes away. A link sits both in the table subc_ht and in the list dl_lh;
// cancelling takes it out of both before the pin is released.
constexpr Module kModule{"rt_dl"};

/// Skips identities that are still in use after the counter has wrapped.
void enter_with_new_identity(dl_sLink& link) {
  // Starting as a duplicate forces the first pass. With the counter at 6 and identities 7 and 8 in
  // use, the link gets 9.
  orv_tStatus sts = HASH__DUPLICATE;
  while (sts == HASH__DUPLICATE) {
    ++gdbroot->db->dlid.rix;
    link.dlid = gdbroot->db->dlid;
    hash_Insert(&sts, gdbroot->subc_ht, &link);
  }
  if (failed(sts)) kModule.bugcheck(sts, "hash_Insert");
}

}  // namespace

dl_sLink* dl_Create(orv_tStatus* /*sts*/, const mvol_sAttribute* ap, const orv_sAttrRef* arp) {
  require_lock(kModule);
  kModule.require(ap != nullptr, "ap != NULL");
  kModule.require(ap->op != nullptr, "ap->op != NULL");
  kModule.require(arp != nullptr, "arp != NULL");

  auto* link = shm::allocate<dl_sLink>(nullptr, gdbroot->pool);
  enter_with_new_identity(*link);
  link->user = gdbroot->my_pid;
  link->aref = *arp;
  // A pool reference is stored instead of an address, and dl_Cancel resolves it again to release
  // the pin.
  link->opr = reference_of(gdb_LockObject(nullptr, ap->op));

  push_front(gdbroot->db->dl_lh, link->dl_ll);
  ++gdbroot->db->dl_lc;
  return link;
}

void dl_Cancel(orv_tStatus* sts, orv_tDlid dlid) {
  require_lock(kModule);

  const bool is_link = orv::kind_of(dlid) == cdh_eVid3_dlid;
  // An identity of another kind is refused without a search, so no other type of record is taken
  // for a link.
  dl_sLink* link = is_link ? shm::search<dl_sLink>(gdbroot->subc_ht, dlid) : nullptr;
  if (link == nullptr) return report(sts, GDH__DLID);

  if (hash_Remove(sts, gdbroot->subc_ht, link) == nullptr) kModule.bugcheck(GDH__WEIRD, "hash_Remove");
  unlink(link->dl_ll);
  --gdbroot->db->dl_lc;

  auto* object = record_at<gdb_sObject>(link->opr);
  if (object == nullptr) kModule.bugcheck(GDH__WEIRD, "direct link inconsitency");
  gdb_UnlockObject(sts, object);
  pool_Free(sts, gdbroot->pool, link);
}

void dl_CancelUser(pid_t user) {
  require_lock(kModule);

  for (const dl_sLink* link : shm::members(gdbroot->pool, &gdbroot->db->dl_lh, &dl_sLink::dl_ll)) {
    if (link->user == user) dl_Cancel(nullptr, link->dlid);
  }
}

void sub_UnlinkObject(gdb_sObject* op) {
  for (sub_sServer* server : shm::members(gdbroot->pool, &gdbroot->db->subs_lh, &sub_sServer::subs_ll)) {
    if (server->aref.Objid != op->g.oid) continue;

    // The server stays in the list, with no data and a failure status.
    server->data = pool_cNRef;
    server->sts = GDH__NOSUCHOBJ;
    if (op->u.n.subcount > 0) --op->u.n.subcount;
  }
  // The count must match the servers found: a count of 2 with one matching server ends at 1 and
  // fails here.
  Module{"rt_sub"}.require(op->u.n.subcount == 0, "op->u.n.subcount == 0");
}
