// All that lies between a node's processes and other nodes: its own network handler, the links, and their handlers.
//
//     standin::Node node(plant, true);
//     standin::Network network(node, plant);
//     standin::Peer& mill = network.add(mill_description);
//     ...                   // the node's processes now find, read, write and subscribe to the mill's objects
//     network.publish();    // and get the values that they subscribed to
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "standin/node.h"
#include "standin/peer.h"

namespace standin {

/// One message to another node.
struct Exchange {
  pid_t sender;
  orv_tNid nid;
  std::vector<std::uint8_t> wire;   ///< The message as it left.
  NetMessage request;               ///< The same, decoded.
  std::optional<NetMessage> reply;  ///< To be coded and sent back.
  bool reply_is_coded = false;      ///< The reply goes as it is.
};

/// Makes the process that made the `Node` its network handler, with a thread that answers. One in a process.
///
/// Clients belong in other processes. The database lock is owned per process, so in this one the handler's lock would
/// pass for theirs, and the handler could not use the database while they wait for it.
class Network {
 public:
  /// `node` needs its export queue, and was loaded from `own`.
  Network(Node& node, const Description& own);
  Network(const Network&) = delete;
  Network& operator=(const Network&) = delete;
  ~Network();

  /// Connects another node, and mounts its root volume. `description` must outlive the network. Throws a
  /// `DescriptionError` for a node whose identity is this node's or another connected one's, and for one that has a
  /// class laid out otherwise than this node's under the same `class_version`.
  Peer& add(Description& description, PeerOptions options = {});

  /// Has `hook` see each exchange before the reply leaves, in the serving thread. It may change the reply, drop it, or
  /// hold it by not returning.
  void intercept(std::function<void(Exchange&)> hook);

  /// The messages of one subtype that have left the node so far, in their order.
  std::vector<Exchange> sent(net_eMsg subtype);

  /// All the messages that have left the node so far, which it then forgets.
  std::vector<Exchange> take_sent();

  /// Keeps the serving thread still, so that a process forked meanwhile inherits no lock of the heap from it.
  [[nodiscard]] static std::unique_lock<std::mutex> pause() { return std::unique_lock(mutex_); }

  /// Puts a message, as it is, in a queue of this node, as if `peer` had sent it.
  static void deliver(const Peer& peer, const qcom_sQid& queue, const NetMessage& message);

  // The share of the node's own handler.

  /// Takes down the link to a node, and flushes what the database holds of it.
  void disconnect(const Peer& peer);

  /// Brings it up again, with the root volume under `volume_name`. Subscriptions that no node has served yet are
  /// resolved again, and those of its objects ordered, as a handler does when a node comes up.
  void connect(const Peer& peer, const std::string& volume_name);

  /// Applies a notice that a change of a peer's tree gave.
  static void apply(NetMessage notice);

  /// Gives every subscription that has been ordered of a connected node its current value.
  void publish();

  /// Lets all subscriptions to a node time out.
  static void time_out(const Peer& peer);

  /// Gives an object whose alarm levels have been asked for these. False if they have not been.
  static bool report_alarm(orv_tOid oid, const net_sAlarm& levels);

 private:
  void serve();
  void handle(const qcom_sGet& get);
  void catch_up();
  Peer* find(orv_tNid nid);

  MessageSystem& messages_;
  const Description& own_;

  /// Guards the three below. The serving thread holds it while it works, except in the hook.
  static inline std::mutex mutex_;
  std::deque<Peer> peers_;
  std::vector<Exchange> sent_;
  std::function<void(Exchange&)> hook_;

  std::atomic<unsigned> marks_seen_ = 0;
  std::thread server_;
};

}  // namespace standin
