/*
 * Plays the other nodes of a network within the process, by taking over as the node's net handler.
 * Requests that the node sends to a peer land in the export queue, where one serving thread takes
 * them, lets the peer answer, logs the exchange and puts the reply in the requester's queue under
 * the peer's name. Other calls act on the shared database directly, as if news had come from a
 * peer: connections, subscribed values, alarms and object changes. `mutex_` guards the peers, the
 * log and the hook; where the database lock is needed too, it is taken second. Nobody may wait for
 * the serving thread while holding `mutex_`, since that thread needs it for each request.
 */
#include "standin/network.h"

#include <algorithm>
#include <utility>

#include "base/cdh.h"
#include "base/status.h"
#include "base/text.h"
#include "base/time.h"
#include "messaging/qdb.h"
#include "protocol/connect.h"
#include "protocol/subtypes.h"
#include "remote/cvol.h"
#include "remote/cvolcm.h"
#include "remote/ndc.h"
#include "remote/net_layer.h"
#include "remote/sanc.h"
#include "remote/subc.h"
#include "standin/check.h"

namespace standin {
namespace {

// What the network puts in the export queue for its own serving thread.
constexpr qcom_sType kStop{qcom_eBtype_system, qcom_eStype{1}};
// Asks for nothing but to be counted, which shows that the thread has got this far in the queue.
constexpr qcom_sType kMark{qcom_eBtype_system, qcom_eStype{2}};

// Uses the same queue as the node's requests, so the message is taken after those that were put
// before it.
void tell_server(qcom_sType what) {
  const qcom_sPut put{.type = what};
  qcom_Put(nullptr, &qdb_cQexport, &put);
}

// Messages stay in native byte order unless the peer's differs: a little-endian peer on a
// little-endian machine needs no conversion.
bool needs_coding(const Peer& peer) { return peer.options().byte_order != std::endian::native; }

co_eBO byte_order_of(const Peer& peer) {
  return peer.options().byte_order == std::endian::big ? co_eBO_big : co_eBO_little;
}

/// `qcom_Reply` would stamp this node as the sender. An `rid` of 0 is no reply.
void put_as_sent_by(orv_tNid sender, const qcom_sQid& receiver, const NetMessage& message, qcom_tRid rid) {
  // Covers the lookup and the put, so that the queue cannot be deleted in between. A queue that no
  // longer exists means the message is dropped.
  const orv::messaging::ScopeLock lock;
  qdb_sQue* queue = qdb_Que(nullptr, &receiver, nullptr);
  if (queue == nullptr) return;

  const qcom_sPut put{.reply = {net_cProcHandler, sender},
                      .type = orv::protocol::type_of(message.subtype),
                      .size = static_cast<orv_tUInt32>(message.bytes.size())};
  qdb_sBuffer* buffer = qdb_Alloc(nullptr, qdb_eBuffer_base, put.size);
  std::ranges::copy(message.bytes, static_cast<std::uint8_t*>(orv::messaging::data_of(buffer)));
  qdb_PutInfo(buffer, &put, &receiver, rid);
  // Set after `qdb_PutInfo`, so that the receiver sees the peer as the sender whatever that call
  // has filled in.
  buffer->b.info.sender.nid = sender;
  buffer->b.info.status = QCOM__SUCCESS;
  if (rid != 0) {
    buffer->c.flags |= qdb_mBuffer_reply;
    buffer->b.info.flags |= qdb_mBuffer_reply;
  }
  qdb_Put(nullptr, buffer, queue);
}

// Finds the record again if the peer was connected before, and sets the flags that `disconnect`
// has cleared. The caller holds the database lock.
gdb_sNode& add_node_record(const Peer& peer) {
  gdb_sNode& node = *gdb_AddNode(nullptr, peer.nid(), gdb_mAdd_findOrAdd);
  orv::copy_text(node.name, peer.name());
  node.flags = gdb_mNode_connected | gdb_mNode_active | gdb_mNode_up;
  node.handler = {net_cProcHandler, peer.nid()};
  node.vol_oid = {orv_cNOix, peer.nid()};
  node.netver = net_cVersion;
  node.os = co_eOS_Linux;
  node.cclassSupport = peer.options().serves_classes;
  co_SetFormat(&node.fm, byte_order_of(peer), co_eFT_ieeeS);
  return node;
}

// Copies a value to where the client reads it. A client with a class version gets the value
// converted from the remote layout; otherwise the bytes are copied and cut to the client's size,
// so 8 bytes for a client of 4 give the first 4.
void fill_user_buffer(const sub_sClient& client, orv::ByteView value) {
  auto* buffer = orv::db::body_at<std::uint8_t>(client.userdata);
  if (buffer == nullptr || value.empty()) return;

  if (const auto* version = orv::db::record_at<gdb_sCclass>(client.cclass)) {
    ndc_ConvertRemoteToNativeTableOld(nullptr, version, orv::db::record_at<ndc_sRemoteToNative>(version->rnConv),
                                      &client.raref, &client.aref, buffer, value.data(), client.usersize);
  } else {
    std::copy_n(value.begin(), std::min<std::size_t>(value.size(), client.usersize), buffer);
  }
}

/// Stores a value for a client, in a message of its own.
void store_value(sub_sClient& client, orv::ByteView value) {
  // The client lets go of its earlier message first, since its references to it are overwritten
  // below.
  subc_RemoveFromMessage(&client);

  // One allocation holds the message and the value, which is written right behind the record's
  // header.
  auto* message = orv::shm::allocate<sub_sMessage>(nullptr, gdbroot->pool, sizeof(sub_sMessage) + value.size());
  message->msg.count = 1;
  pool_QinsertPred(nullptr, gdbroot->pool, &message->subm_ll, &gdbroot->db->subm_lh);
  ++gdbroot->db->subm_lc;

  net_sSubData& record = message->msg.subdata[0];
  // An empty value stands for an object that the peer does not have: the client gets an error
  // status and a size of 0, and its buffer stays as it was.
  record = {client.sid, value.empty() ? GDH__NOSUCHOBJ : GDH__SUCCESS, static_cast<orv_tUInt32>(value.size())};
  std::ranges::copy(value, reinterpret_cast<char*>(&record) + offsetof(net_sSubData, data));

  client.submsg = orv::db::reference_of(message);
  client.subdata = pool_Reference(nullptr, gdbroot->pool, &record);
  client.sts = record.sts;
  // A new value ends the state that `time_out` has set.
  client.old = false;
  ++client.count;
  time_GetTime(&client.lastupdate);
  fill_user_buffer(client, value);
}

}  // namespace

// The queue must be attached and the handler entered before the serving thread starts. The closing
// `catch_up` returns once that thread has worked through what was already waiting in the queue.
Network::Network(Node& node, const Description& own) : messages_(node.messages()), own_(own) {
  orv_tStatus sts;
  net_Connect(&sts, &gdbroot->my_aid, &gdbroot->my_qid, nullptr, "neth");
  check(sts, "net_Connect");
  qcom_AttachQ(&sts, &qdb_cQexport);
  check(sts, "attaching the export queue");
  {
    const orv::db::ScopeLock lock;
    gdbroot->db->nethandler = gdbroot->my_node->handler = {net_cProcHandler, own.nid()};
  }
  server_ = std::thread(&Network::serve, this);
  catch_up();
}

Network::~Network() {
  // Requests that were queued before the stop message are still handled, then the thread ends.
  tell_server(kStop);
  server_.join();
}

Peer& Network::add(Description& description, PeerOptions options) {
  Peer* peer = nullptr;
  {
    const std::lock_guard guard(mutex_);
    // Messages and volumes are told apart by node alone: one identity of two nodes would merge them.
    const orv_tNid nid = description.nid();
    if (nid == own_.nid() || find(nid) != nullptr) {
      const std::string other = nid == own_.nid() ? own_.name() : find(nid)->name();
      throw DescriptionError(description.name(), "node " + std::string(cdh_NodeIdToString(nullptr, nid, 0, 0)) +
                                                     " is " + other + " already");
    }
    // The pointer is used after the mutex is released, and the caller keeps the reference, so
    // `peers_` must leave its elements in place as it grows.
    peer = &peers_.emplace_back(description, own_, options);
  }
  // Not under the mutex: the clients that the connection resolves ask the serving thread.
  connect(*peer, peer->name());
  return *peer;
}

// Makes the peer known from the bottom up: first the messaging link and byte order, then the node
// record, then its volumes. Waiting clients are activated last, when there is a volume to find
// their objects in. The messaging lock is released before the database lock is taken.
void Network::connect(const Peer& peer, const std::string& volume_name) {
  messages_.set_link(peer.nid(), qcom_mNode_connected | qcom_mNode_active, peer.name().c_str());
  {
    const orv::messaging::ScopeLock lock;
    qdb_AddNode(nullptr, peer.nid(), 0)->bo = byte_order_of(peer);
  }

  const orv::db::ScopeLock lock;
  gdb_sNode& node = add_node_record(peer);
  // The report that a real node would send of its root volume; the peer's node id serves as the
  // volume id too.
  net_sGvolume report{.vid = peer.nid(), .oid = node.vol_oid, .cid = orv_eClass_RootVolume, .nid = peer.nid()};
  cdh_ObjName(&report.name, volume_name.c_str());

  orv_tStatus sts;
  cvolcm_ConnectVolume(&sts, vol_MountVolume(nullptr, peer.nid()), &report, &node);
  check(sts, volume_name);
  for (const net_sGvolume& classes : peer.classes.volumes()) cvolcm_AddClassVolume(nullptr, &node, &classes);

  // A client that found no node waits on the unknown one until a node comes up that may serve it.
  subc_ActivateList(&gdbroot->no_node->subc_lh, orv_cNOid);
}

void Network::disconnect(const Peer& peer) {
  messages_.set_link(peer.nid(), 0, peer.name().c_str());

  const orv::db::ScopeLock lock;
  gdb_sNode* node = orv::db::node_by_id(nullptr, peer.nid());
  // The node record stays, with no flags: `publish` then skips the node, and `connect` can bring
  // it up again.
  node->flags = 0;
  cvolcm_FlushNode(nullptr, node);
}

// The hook runs on the serving thread, so it must not call anything that waits for that thread,
// such as `sent`, `take_sent` or `publish`.
void Network::intercept(std::function<void(Exchange&)> hook) {
  const std::lock_guard guard(mutex_);
  hook_ = std::move(hook);
}

std::vector<Exchange> Network::sent(net_eMsg subtype) {
  // Before the mutex is taken: the serving thread needs it to handle the requests that this call
  // waits for.
  catch_up();

  const std::lock_guard guard(mutex_);
  std::vector<Exchange> found;
  std::ranges::copy_if(sent_, std::back_inserter(found),
                       [&](const Exchange& exchange) { return exchange.request.subtype == subtype; });
  return found;
}

std::vector<Exchange> Network::take_sent() {
  catch_up();

  const std::lock_guard guard(mutex_);
  return std::exchange(sent_, {});
}

/// Waits until the serving thread has taken all that was sent before: nobody waits for a one-way message.
void Network::catch_up() {
  // Read before the mark is sent, so that a mark taken at once is not missed: with 5 seen before,
  // the count is then 6, and waiting on 5 returns immediately.
  const unsigned seen = marks_seen_;
  tell_server(kMark);
  marks_seen_.wait(seen);
}

void Network::deliver(const Peer& peer, const qcom_sQid& queue, const NetMessage& message) {
  put_as_sent_by(peer.nid(), queue, message, 0);
}

// Carries out the change in the calling thread, not by way of a queue. Only the data pointer is
// passed on, so the notice must be a whole record of its subtype, in native byte order.
void Network::apply(NetMessage notice) {
  const qcom_sGet get{.data = notice.bytes.data()};
  switch (notice.subtype) {
    case net_eMsg_createObject: return cvolcm_CreateObject(&get);
    case net_eMsg_deleteObject: return cvolcm_DeleteObject(&get);
    case net_eMsg_moveObject: return cvolcm_MoveObject(&get);
    case net_eMsg_renameObject: return cvolcm_RenameObject(&get);
    default: throw std::invalid_argument("not a change notice");
  }
}

void Network::publish() {
  // The orders come from the log, so a subscription whose order `take_sent` has removed gets no
  // more values. `sent` locks the mutex itself and so has to come before the guard.
  const std::vector<Exchange> orders = sent(net_eMsg_subAdd);

  const std::lock_guard guard(mutex_);
  const orv::db::ScopeLock lock;
  for (const Exchange& exchange : orders) {
    // A node that is down sends nothing, and its subscriptions keep their last values until they time out.
    const gdb_sNode* node = orv::db::node_by_id(nullptr, exchange.nid);
    if (node == nullptr || !(node->flags & gdb_mNode_connected)) continue;
    // The loop below trusts the order's count, which must not reach beyond the bytes that arrived.
    if (!orv::protocol::is_complete(net_eMsg_subAdd, exchange.request.bytes)) continue;

    const auto* order = exchange.request.as<net_sSubAdd>();
    for (const net_sSubSpec& spec : std::span(order->spec, order->count)) {
      // A subscription that has been cancelled since is no longer in the table and is passed over.
      // The peer is there, since `handle` logs nothing for an unknown node.
      if (auto* client = orv::shm::search<sub_sClient>(gdbroot->subc_ht, spec.sid))
        store_value(*client, find(exchange.nid)->data(spec.aref));
    }
  }
}

void Network::time_out(const Peer& peer) {
  const orv::db::ScopeLock lock;
  const gdb_sNode* node = orv::db::node_by_id(nullptr, peer.nid());
  for (sub_sClient* client : orv::shm::members(gdbroot->pool, &node->subc_lh, &sub_sClient::subc_ll))
    subc_SetOld(client);
}

bool Network::report_alarm(orv_tOid oid, const net_sAlarm& levels) {
  const orv::db::ScopeLock lock;
  gdb_sObject* copy = orv::remote::cached_copy(oid);
  // Without a cached copy that has asked for alarms or already shows one, there is nothing to
  // update, and the caller gets false.
  if (copy == nullptr || !(copy->u.c.flags & (gdb_mCo_sancAdd | gdb_mCo_sancAct))) return false;

  gdb_sNode& node = *orv::db::node_of(*orv::db::volume_of(*copy));
  // The earlier request is cleared before the copy joins its node's list of active alarms; list,
  // count and flag have to change together.
  orv::remote::forget_alarm_request(*copy);
  pool_QinsertPred(nullptr, gdbroot->pool, &copy->u.c.sanc_ll, &node.sancAct_lh);
  ++node.sancAct_lc;
  copy->u.c.flags |= gdb_mCo_sancAct;

  vol_UpdateAlarm(nullptr, copy, levels);
  return true;
}

// Takes no lock: its callers hold `mutex_`. Null if no peer has the id.
Peer* Network::find(orv_tNid nid) {
  const auto found = std::ranges::find(peers_, nid, &Peer::nid);
  return found == peers_.end() ? nullptr : &*found;
}

void Network::serve() {
  // The type is tested after the message has been processed, so a stop message is freed and
  // counted like a mark before the loop ends.
  for (qcom_sGet get{}; get.type != kStop;) {
    get = {};
    if (qcom_Get(nullptr, &qdb_cQexport, &get, qcom_cTmoEternal) == nullptr) return;

    if (get.type.b == orv::protocol::kNetMessage) {
      handle(get);
      continue;
    }
    qcom_Free(nullptr, get.data);
    ++marks_seen_;
    marks_seen_.notify_all();
  }
}

void Network::handle(const qcom_sGet& get) {
  std::unique_lock guard(mutex_);
  const auto* bytes = static_cast<const std::uint8_t*>(get.data);
  // The bytes are copied because the message buffer is freed on the next line.
  Exchange exchange{get.pid, get.receiver.nid, {bytes, bytes + get.size}};
  qcom_Free(nullptr, get.data);

  Peer* peer = find(exchange.nid);
  if (peer == nullptr) return;

  // A request that does not hold what its counts announce goes unanswered, as a handler drops it.
  exchange.request = {orv::protocol::subtype_of(get.type), exchange.wire};
  const net_eMsg subtype = exchange.request.subtype;
  const bool sound = orv::protocol::travels(subtype) &&
                     (needs_coding(*peer) ? orv::protocol::decode(subtype, exchange.request.bytes)
                                          : orv::protocol::is_complete(subtype, exchange.request.bytes));
  // An unsound request gets no reply but is still logged and shown to the hook.
  if (sound) exchange.reply = peer->answer(exchange.request);
  // Replaces the whole header: the reply carries the request's `msn`, and the peer as its node.
  if (exchange.reply)
    *exchange.reply->as<net_sMessage>() = {.msn = exchange.request.as<net_sMessage>()->msn, .nid = peer->nid()};

  // Logged before the reply goes out, so a requester that has its answer finds the exchange in the
  // log. The log holds a copy, which does not show what the hook changes afterwards.
  sent_.push_back(exchange);
  if (const auto hook = hook_) {
    // The hook is a copy and runs without the mutex, so it may itself call `intercept`, and others
    // can use the network meanwhile.
    guard.unlock();
    hook(exchange);
    guard.lock();
  }
  // Checked after the hook, which can suppress an answer by clearing it or supply one where there
  // was none.
  if (!exchange.reply) return;

  NetMessage& reply = *exchange.reply;
  // A reply that is marked as coded already goes out as it is; encoding it again would garble it.
  if (needs_coding(*peer) && !exchange.reply_is_coded)
    orv::protocol::encode(reply.subtype, reply.bytes.data(), reply.bytes);
  put_as_sent_by(peer->nid(), get.reply, reply, get.rid);
}

}  // namespace standin
