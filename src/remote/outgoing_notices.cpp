// Telling other nodes that an object of this one was created, deleted, moved or renamed.
#include <cstring>
#include <string>
#include <vector>

#include "base/bugcheck.h"
#include "base/errh.h"
#include "base/out_of_memory.h"
#include "base/text.h"
#include "db/remote.h"
#include "protocol/subtypes.h"
#include "remote/net_layer.h"

using namespace orv;

namespace {

// Tells the other active nodes, and then the queue `qcom_cQnacp`, of a change to a local object.
// `cvols_InitNotify` clears the notice and sets its subtype, size and object; the caller fills in
// the rest before `cvols_Notify` sends it. The database lock is held on entry and given up while
// the messages go out.
constexpr Module kModule{"rt_cvols"};

struct Recipient {
  orv_tNid nid;
  std::string name;
};

orv_tUInt32 size_of_notice(net_eMsg subtype) {
  switch (subtype) {
    case net_eMsg_createObject: return sizeof(net_sCreateObject);
    case net_eMsg_deleteObject: return sizeof(net_sDeleteObject);
    case net_eMsg_moveObject: return sizeof(net_sMoveObject);
    case net_eMsg_renameObject: return sizeof(net_sRenameObject);
    default: kModule.bugcheck(2, "cvols_InitNotify");
  }
}

// Copies the names and node numbers, as the lock is not held while they are used.
std::vector<Recipient> active_nodes() {
  std::vector<Recipient> recipients;
  for (const gdb_sNode* node : db::nodes()) {
    if (node != gdbroot->my_node && node != gdbroot->no_node && (node->flags & gdb_mNode_active))
      recipients.push_back({node->nid, std::string(text_of(node->name))});
  }
  return recipients;
}

// A failure is logged and the loop goes on, so one unreachable node does not keep the notice from
// the others.
void send_to(const Recipient& node, cvol_sNotify& notice) {
  const qcom_sQid handler{net_cProcHandler, node.nid};
  orv_tStatus sts;
  if (!net_Put(&sts, &handler, &notice.msg, notice.subtype, 0, notice.size, 0))
    errh_Warning("Notify: error %x sending subtype %s to node %s", sts, "Notify", node.name.c_str());
}

void put_local_copy(cvol_sNotify& notice) {
  // This message bypasses `net_Put`, which would stamp the header, so the header is set here.
  notice.msg.notify.hdr = {.nid = gdbroot->db->nid};
  const qcom_sPut put{
      .type = protocol::type_of(notice.subtype), .allocate = 1, .size = notice.size, .data = &notice.msg};
  qcom_Put(nullptr, &qcom_cQnacp, &put);
}

}  // namespace

cvol_sNotify* cvols_InitNotify(const gdb_sObject* op, cvol_sNotify* nmp, net_eMsg subtype) {
  db::require_lock(kModule);

  std::memset(nmp, 0, sizeof *nmp);
  nmp->subtype = subtype;
  nmp->size = size_of_notice(subtype);
  nmp->msg.notify.oid = op->g.oid;
  return nmp;
}

void cvols_Notify(cvol_sNotify* nmp) {
  db::require_lock(kModule);
  // Without a network handler on this node nothing is sent, not even the local copy.
  if (gdbroot->db->nethandler.qix == 0) return;

  // The list of recipients is made before anything is sent, so a short heap keeps the notice from all of them.
  const auto send_everywhere = [nmp] {
    const std::vector<Recipient> recipients = active_nodes();
    const db::Unlocked unlocked;
    for (const Recipient& node : recipients) send_to(node, *nmp);
    put_local_copy(*nmp);
  };
  unless_out_of_memory(send_everywhere, [] { errh_Error("cvols_Notify: out of memory, notice not sent"); });
}
