// Making, activating and cancelling subscription clients, and letting go of the data they received.
#include <algorithm>
#include <atomic>
#include <map>
#include <span>
#include <vector>

#include "base/bugcheck.h"
#include "base/bytes.h"
#include "base/errh.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/text.h"
#include "remote/cmvolc.h"
#include "remote/net_layer.h"
#include "remote/subc.h"
#include "remote/subscription_resolution.h"

using namespace orv;

namespace {

constexpr Module kModule{"rt_subc"};

constexpr orv_tUInt32 kStandardInterval = 1000;
constexpr orv_tUInt32 kStandardTimeOut = 10000;

/// The most specifications that one message carries.
constexpr std::size_t kBatchLimit = 247;

// Atomic because `subc_SetDefaults` may run without the database lock while another thread creates
// clients.
std::atomic<orv_tUInt32> default_interval = kStandardInterval;
std::atomic<orv_tUInt32> default_time_out = kStandardTimeOut;

// With `subc_SetDefaults(0, -1)` the interval returns to 1000 and the time-out keeps its present
// value.
void set_default(std::atomic<orv_tUInt32>& setting, orv_tInt32 value, orv_tUInt32 standard) {
  if (value >= 0) setting = value == 0 ? standard : value;
}

// Some loops over this range move or delete the current client in their body, so the traversal
// must not need that client's link afterwards.
auto clients_in(const pool_sQlink& list) { return shm::members(gdbroot->pool, &list, &sub_sClient::subc_ll); }

void move_to(pool_sQlink& list, sub_sClient& client) {
  pool_Qremove(nullptr, gdbroot->pool, &client.subc_ll);
  pool_QinsertPred(nullptr, gdbroot->pool, &client.subc_ll, &list);
}

// Counts up the shared id until one is free, so an id still in use is passed over. Any other
// failure to insert ends in a bugcheck.
void give_identity(sub_sClient& client) {
  orv_tStatus sts;
  do {
    ++gdbroot->db->subcid.rix;
    client.sid = gdbroot->db->subcid;
    if (hash_Insert(&sts, gdbroot->subc_ht, &client) != nullptr) return;
  } while (sts == HASH__DUPLICATE);
  kModule.bugcheck(sts, "hash_Insert");
}

// `client.nid` must already be the new node's, since a client without a serving node is not
// watched. `tmoactive` tells whether the client is in the time-out list, and keeps it from being
// linked or counted twice.
void start_watch(sub_sClient& client) {
  if (client.tmoactive || client.nid == orv_cNNid || client.tmo == 0) return;

  pool_QinsertPred(nullptr, gdbroot->pool, &client.subt_ll, &gdbroot->db->subt_lh);
  ++gdbroot->db->subt_lc;
  client.tmoactive = true;
}

void stop_watch(sub_sClient& client) {
  if (!client.tmoactive) return;

  pool_Qremove(nullptr, gdbroot->pool, &client.subt_ll);
  --gdbroot->db->subt_lc;
  client.tmoactive = false;
}

// Everything that refers to the client, or that it holds, is released before its record is freed.
// The client leaves whichever list it is linked in, but the count that drops is that of the node
// in `client.nid`.
void delete_client(sub_sClient& client) {
  stop_watch(client);
  subc_RemoveFromMessage(&client);

  orv_tStatus sts;
  if (hash_Remove(&sts, gdbroot->subc_ht, &client) == nullptr) kModule.bugcheck(sts, "remove client from hash table");

  gdb_sNode* node = db::node_by_id(&sts, client.nid);
  if (node == nullptr) kModule.bugcheck(sts, "node not found");
  pool_Qremove(nullptr, gdbroot->pool, &client.subc_ll);
  --node->subc_lc;

  // The user buffer comes from another pool than the client itself.
  if (client.userdata != pool_cNRef) pool_FreeReference(nullptr, gdbroot->rtdb, client.userdata);
  remote::set_class_version(client, {});
  pool_Free(nullptr, gdbroot->pool, &client);
}

/// The orders that one activation has yet to send, by serving node. Sending releases the database lock.
class Orders {
 public:
  /// Takes from the heap all that orders to `nid` will need, so that adding and sending them cannot run out of it.
  void prepare(orv_tNid nid) {
    Batch& batch = by_node_[nid];
    // The message is sized last, so a filled one shows that both allocations succeeded. If the
    // heap ran out between them, the next call tries again.
    if (!batch.message.empty()) return;
    batch.orders.reserve(kBatchLimit);
    batch.message.resize(message_size(kBatchLimit));
  }

  /// After `prepare` for the client's node.
  void add(const sub_sClient& client) {
    Batch& batch = by_node_.at(client.nid);
    // A client that pins a class version has a translated reference, and the owner must get that
    // one. Otherwise both sides agree on the class and the native reference serves.
    batch.orders.push_back(
        {client.sid, client.dt, client.sub_by_name, client.cclass != pool_cNRef ? client.raref : client.aref});
    // A full batch leaves at once, so the reserved space is never outgrown. Of 500 new clients for
    // one node, two messages take 247 each, and the last 6 wait for `send_rest`.
    if (batch.orders.size() == kBatchLimit) send(client.nid, batch);
  }

  void send_rest() {
    for (auto& [nid, batch] : by_node_) {
      if (!batch.orders.empty()) send(nid, batch);
    }
  }

 private:
  struct Batch {
    std::vector<net_sSubSpec> orders;
    std::vector<std::uint8_t> message;
  };

  static std::size_t message_size(std::size_t count) {
    return offsetof(net_sSubAdd, spec) + count * sizeof(net_sSubSpec);
  }

  static void send(orv_tNid nid, Batch& batch) {
    const gdb_sNode* node = db::node_by_id(nullptr, nid);
    if (node == nullptr) kModule.bugcheck(GDH__WEIRD, "");
    // Copied while the lock is held, as the node is not to be read once it is released.
    const qcom_sQid handler = node->handler;
    kModule.require(handler.nid != orv_cNNid, "tgt.nid != orv_cNNodeId");

    const std::span message(batch.message.data(), message_size(batch.orders.size()));
    // The buffer serves one message after another, so what the previous one left is cleared.
    std::ranges::fill(message, std::uint8_t{0});
    ByteWriter writer(message, std::endian::native);
    writer.zeros(sizeof(net_sMessage)).u32(batch.orders.size());
    for (const net_sSubSpec& order : batch.orders) writer.bytes(bytes_of(order));
    // Clearing keeps the reserved capacity, so later orders for this node still need no heap.
    batch.orders.clear();

    const db::Unlocked unlocked;
    net_Put(nullptr, &handler, message.data(), net_eMsg_subAdd, 0, message.size(), 0);
  }

  std::map<orv_tNid, Batch> by_node_;
};

// Moves the client, its count and its `nid` to the serving node together. Taking memory comes
// first: if that throws, the client is still in the waiting list and counted on its previous node.
void activate(sub_sClient& client, gdb_sNode& server, Orders& orders) {
  gdb_sNode* previous = db::node_by_id(nullptr, client.nid);
  if (previous == nullptr) kModule.bugcheck(GDH__WEIRD, "");
  if (&server != previous && &server != gdbroot->no_node) orders.prepare(server.nid);

  // Needed even if the node is unchanged, because the client is in the waiting list at this point.
  move_to(server.subc_lh, client);
  --previous->subc_lc;
  ++server.subc_lc;
  client.nid = server.nid;
  // A node that already served this client gets no second order.
  if (&server == previous) return;

  if (&server == gdbroot->no_node) {
    stop_watch(client);
    subc_SetOld(&client);
  } else {
    // Both calls read the `nid` set above. Adding the order comes last since it may send a batch,
    // and so release the lock, after which the client may be gone.
    start_watch(client);
    orders.add(client);
  }
}

/// Puts each client of `list` back on the list of the node that it is counted on.
void return_to_their_nodes(const pool_sQlink& list) {
  // Each move takes the first client out, so the loop ends when the list is empty.
  while (sub_sClient* client = clients_in(list).first()) {
    gdb_sNode* node = db::node_by_id(nullptr, client->nid);
    if (node == nullptr) kModule.bugcheck(GDH__WEIRD, "");
    move_to(node->subc_lh, *client);
  }
}

}  // namespace

sub_sClient* subc_Create(const char* name, const orv_sAttrRef* arp, pool_sQlink* lh) {
  db::require_lock(kModule);

  const std::string_view text = name != nullptr ? name : "";
  // The name is stored at the end of the record, which grows with its length. For "abc" three
  // bytes are added, and the copy is given room for four characters with the terminator.
  auto* client = shm::allocate<sub_sClient>(nullptr, gdbroot->pool, sizeof(sub_sClient) + text.size());
  client->sub_by_name = name != nullptr;
  if (client->sub_by_name)
    copy_text({client->name, text.size() + 1}, text);
  else
    client->aref = *arp;

  client->subscriber = gdbroot->my_pid;
  client->dt = default_interval;
  client->tmo = default_time_out;
  client->old = true;

  pool_QinsertPred(nullptr, gdbroot->pool, &client->subc_ll, lh);
  // The client is linked in the caller's list but counted on the unknown node. Activation later
  // takes it off that count.
  ++gdbroot->no_node->subc_lc;
  give_identity(*client);
  return client;
}

void subc_ActivateList(pool_sQlink* lh, orv_tOid oid) {
  db::require_lock(kModule);

  // A list of their own, since `lh` may be the very list that they end up in, and may change while the lock is
  // released.
  pool_sQlink* waiting = pool_Qalloc(nullptr, gdbroot->pool);
  for (sub_sClient* client : clients_in(*lh)) {
    if (oid == orv_cNOid || client->aref.Objid == oid) move_to(*waiting, *client);
  }

  // A client is activated whole or not at all. Those that a short heap leaves waiting go back to the list of the node
  // that they are counted on, as when they cannot be resolved.
  Orders orders;
  const auto activate_all = [&] {
    // Starts from the head each time, because the list may change whenever resolving releases the
    // lock. Null means that the client was deleted, which also took it out of the list; otherwise
    // `activate` moves it out.
    while (sub_sClient* client = clients_in(*waiting).first()) {
      if (gdb_sNode* server = remote::resolve_client(*client)) activate(*client, *server, orders);
    }
  };
  unless_out_of_memory(activate_all,
                       [] { errh_Error("subc_ActivateList: out of memory, subscriptions not activated"); });
  // The list must be empty before it is freed. The remaining orders go last, as sending releases
  // the lock, and they go even if memory ran out, for the clients that were activated by then.
  return_to_their_nodes(*waiting);
  pool_Free(nullptr, gdbroot->pool, waiting);
  orders.send_rest();
}

void subc_CancelList(pool_sQlink* lh) {
  db::require_lock(kModule);

  for (sub_sClient* client : clients_in(*lh)) delete_client(*client);
}

// Looks only in the lists of nodes, so clients still waiting in a caller's own list are not found.
void subc_CancelUser(pid_t subscriber) {
  db::require_lock(kModule);

  for (const gdb_sNode* node : db::nodes()) {
    for (sub_sClient* client : clients_in(node->subc_lh)) {
      if (client->subscriber == subscriber) delete_client(*client);
    }
  }
}

void subc_RemoveFromMessage(sub_sClient* cp) {
  db::require_lock(kModule);

  auto* message = db::record_at<sub_sMessage>(cp->submsg);
  // Several clients may share one message, and its count says how many still do.
  if (message != nullptr && --message->msg.count == 0) {
    pool_Qremove(nullptr, gdbroot->pool, &message->subm_ll);
    --gdbroot->db->subm_lc;
    pool_Free(nullptr, gdbroot->pool, message);
  }
  // Both references are cleared together, since the data lies in the message that may just have
  // been freed.
  cp->submsg = cp->subdata = pool_cNRef;
}

void subc_SetOld(sub_sClient* cp) {
  cp->old = true;
  // The buffer is zeroed but kept, and is freed only when the client is deleted.
  if (void* buffer = db::body_at<void>(cp->userdata)) std::memset(buffer, 0, cp->usersize);
  subc_RemoveFromMessage(cp);
}

void subc_SetDefaults(orv_tInt32 dt, orv_tInt32 tmo) {
  set_default(default_interval, dt, kStandardInterval);
  set_default(default_time_out, tmo, kStandardTimeOut);
}
