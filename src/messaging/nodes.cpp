// Node records, what a process may ask about them, and the notices about their links.
#include <algorithm>
#include <atomic>

#include "base/text.h"
#include "messaging/lists.h"
#include "messaging/lock.h"
#include "messaging/steps.h"

using namespace orv;
using namespace orv::messaging;

namespace {

// The flags that qdb_NodeInfo takes from the link; the others in the caller's record are left
// alone.
constexpr qcom_mNode kLinkState = qcom_mNode_initiated | qcom_mNode_connected | qcom_mNode_active;

constexpr qcom_eBtype kLinkNotice{205};
constexpr qcom_eStype kSetUpLink{2};
constexpr qcom_eStype kTakeDownLink{3};

qdb_sNode* find_node(orv_tStatus* status, orv_tNodeId nid) {
  auto* node = shm::search<qdb_sNode>(&qdb->nid_ht, nid);
  return node != nullptr ? node : report(status, QCOM__NOSUCHNODE, nullptr);
}

/// A walk from 0 starts behind the first record, which is the own node.
const qdb_sNode* node_after(orv_tStatus* status, orv_tNodeId nid) {
  const auto nodes = members(qdb->g->node_lh, &qdb_sNode::node_ll);
  // Any other start must be a known node; if not, the walk ends with the status of find_node.
  const qdb_sNode* node = nid == orv_cNNodeId ? nodes.first() : find_node(status, nid);
  if (node == nullptr) return nullptr;

  do {
    // Steps at least once, so the starting node is not returned again. Records with the null id
    // are passed over, since the caller's next call with that id would start from the beginning.
    // With own node 5 and then 7 and 9, the walk from 0 gives 7, then 9, then QCOM__NO_NODE.
    node = nodes.after(&node->node_ll);
  } while (node != nullptr && node->nid == orv_cNNodeId);
  return node != nullptr ? node : report(status, QCOM__NO_NODE, nullptr);
}

/// Describes the node that `find` gives under the lock.
template <class Find>
bool describe(orv_tStatus* status, qcom_sNode* node, Find find) {
  if (node == nullptr) return report(status, QCOM__BADARG, false);

  const Call call(status, Call::kDatabase);
  if (!call) return false;

  // The record is valid only under the lock, so it is copied out before the call ends.
  const qdb_sNode* record = find();
  if (record != nullptr) qdb_NodeInfo(nullptr, node, record);
  return record != nullptr;
}

void send_link_notice(qcom_eStype notice, orv_tNodeId nid) {
  // The data are a local variable, so allocate is set to have them copied into a buffer.
  const qcom_sPut put{.type = {kLinkNotice, notice}, .allocate = 1, .size = sizeof nid, .data = &nid};
  qcom_Put(nullptr, &qcom_cQlinkMonitor, &put);
}

}  // namespace

qdb_sNode* qdb_AddNode(orv_tStatus* status, orv_tNodeId nid, qdb_mAdd flags) {
  qdb_AssumeLocked();
  // A known node is normally returned as a success of its own kind, QDB__ALRADD. Only with the
  // failIfAdded flag is it an error.
  if (qdb_sNode* known = find_node(nullptr, nid)) {
    if (flags & qdb_mAdd_failIfAdded) return report(status, QDB__DUPLADD, nullptr);
    return report(status, QDB__ALRADD, known);
  }

  auto* node = allocate<qdb_sNode>(status);
  if (node == nullptr) return nullptr;

  node->nid = nid;
  node->get.timer_max = 30;
  node->put.timer_max = 10;
  // The links must be initialised before the record goes into the hash table and the node list.
  init_links({&node->nid_htl, &node->node_ll, &node->own_lh, &node->bcb_lh});

  if (hash_Insert(nullptr, &qdb->nid_ht, node) == nullptr) kQdb.bugcheck(QCOM__WEIRD, "adding new node identifier");
  append(qdb->g->node_lh, node->node_ll);
  return node;
}

void qdb_Platform(qdb_sNode* np) {
  co_sPlatform platform;
  co_GetOwnPlatform(&platform);

  np->os = platform.os;
  np->hw = platform.hw;
  np->bo = platform.bo;
  np->ft = platform.ft;
}

void qdb_NodeInfo(orv_tStatus* status, qcom_sNode* node, const qdb_sNode* np) {
  // A node has several links; clx selects the one whose name and state are reported.
  const qdb_sLink& link = np->link[np->clx];

  node->nid = np->nid;
  // Replaces the link bits and keeps the rest, so the caller must have initialised node->flags.
  node->flags = (node->flags & ~kLinkState) | (link.qflags & kLinkState);
  // Cleared first, so that a shorter name leaves nothing of a longer one behind it.
  std::ranges::fill(node->name, '\0');
  std::ranges::copy(text_of(link.name), node->name);
  node->os = np->os;
  node->hw = np->hw;
  node->bo = np->bo;
  node->ft = np->ft;
  node->connection = link.connection;
  report(status, QDB__SUCCESS);
}

void qdb_NetEvent(orv_tStatus* status, const qdb_sNode* np, qcom_eStype event) {
  qdb_AssumeLocked();

  qcom_sNode node{};
  qdb_NodeInfo(nullptr, &node, np);
  post_net_event(status, event, bytes_of(node));
}

orv_tBoolean qcom_MyNode(orv_tStatus* status, qcom_sNode* node) {
  return describe(status, node, [] { return qdb->my_node; });
}

orv_tBoolean qcom_Node(orv_tStatus* status, qcom_sNode* node, orv_tNodeId nid) {
  return describe(status, node, [&] { return find_node(status, nid); });
}

orv_tBoolean qcom_NextNode(orv_tStatus* status, qcom_sNode* node, orv_tNodeId nid) {
  return describe(status, node, [&] { return node_after(status, nid); });
}

// The text lies in a static buffer that the next call overwrites, in any thread. For an unknown
// node the record stays zeroed and the name is empty.
char* qcom_NodeName(orv_tNodeId nid) {
  static char name[sizeof(qcom_sNode::name) + 1];

  qcom_sNode node{};
  qcom_Node(nullptr, &node, nid);
  copy_text(name, text_of(node.name));
  return name;
}

qcom_tBus qcom_MyBus(orv_tStatus* status) {
  const Call call(status, Call::kDatabase);
  return call ? qdb->g->bus : 0;
}

void qcom_SetRedundancyState(orv_eRedundancyState state) {
  // Written without the message lock, hence the atomic store.
  if (qdb != nullptr) std::atomic_ref(qdb->my_node->redundancy_state).store(state, std::memory_order_relaxed);
}

// Only sends a notice to the link monitor's queue; the status is dropped, so the caller does not
// learn whether it arrived.
void qcom_LinkConnect(orv_tNodeId nid) { send_link_notice(kSetUpLink, nid); }

void qcom_LinkDisconnect(orv_tNodeId nid) { send_link_notice(kTakeDownLink, nid); }
