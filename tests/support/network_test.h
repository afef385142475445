// The fixture of tests that need another node.
#pragma once

#include <functional>
#include <optional>

#include "shm/pool.h"
#include "standin/network.h"
#include "tests/support/child_process.h"
#include "tests/support/node_test.h"

namespace test {

/// A test describes this node in `plant` and the other one in `mill`, and connects them:
///
///     auto level = mill.add<orv_sClass_Av>("Level");
///     connect();
///     peer->value_behind<float>(level.part(level->ActualValue)) = 2.5F;
///     EXPECT_EQ(get<float>("Mill:Level.ActualValue"), 2.5F);
///
/// Giving `mill` another `class_version` makes the node ask for its versions of the classes.
class NetworkTest : public NodeTest {
 protected:
  static constexpr orv_tNid kMill = 0x00010103;

  /// Starts the node, unless the test has done so with its export queue, and connects the mill.
  void connect(standin::PeerOptions options = {});

  /// Every test ends with no message buffer lost, the object cache in order, and no pin but those of subscriptions.
  void TearDown() override;

  /// Runs `body` in a process of its own, attached as any application is.
  ChildProcess start_client(const std::function<void()>& body);

  /// Has `change` work on each reply of one subtype, from now on.
  template <class Record>
  void tamper(net_eMsg subtype, std::function<void(Record&, standin::NetMessage&)> change) {
    network->intercept([=](standin::Exchange& exchange) {
      if (exchange.reply && exchange.reply->subtype == subtype) change(*exchange.reply->as<Record>(), *exchange.reply);
    });
  }

  std::size_t count_sent(net_eMsg subtype) { return network->sent(subtype).size(); }

  /// The number of items allocated in one of the database's pools.
  static std::size_t items_in(const pool_sHead* pool);

  standin::Description mill{kMill, "Mill"};
  std::optional<standin::Network> network;
  standin::Peer* peer = nullptr;  ///< The mill, after `connect`.
};

}  // namespace test
