// The fixture of tests that need another node.
#pragma once

#include <functional>
#include <optional>

#include "base/bytes.h"
#include "shm/pool.h"
#include "standin/network.h"
#include "tests/support/child_process.h"
#include "tests/support/node_test.h"

namespace test {

/// Runs `body` in a process of its own, attached as any application is. It must lose no message buffer.
ChildProcess start_client(const std::function<void()>& body);

/// Runs `body` to its end in a client, a new one unless this is one, and brings back what it left in `result`.
void run_in_client(const std::function<void()>& body, orv::ByteSpan result);

/// Gives what `call` gives in a client. Expectations count there, but what it changes of the test's variables is lost.
template <class Call>
auto in_client(const Call& call) {
  using Result = decltype(call());
  if constexpr (std::is_void_v<Result>) {
    run_in_client(call, {});
  } else {
    static_assert(std::is_trivially_copyable_v<Result>);
    Result result{};
    run_in_client([&] { result = call(); }, {reinterpret_cast<std::uint8_t*>(&result), sizeof result});
    return result;
  }
}

/// The test's own process is init and the network handler. Whatever asks another node runs `in_client`.
///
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

  template <class Value>
  static Value get(const std::string& name) {
    return in_client([&] { return NodeTest::get<Value>(name); });
  }

  template <class Value>
  static void set(const std::string& name, const Value& value) {
    in_client([&] { NodeTest::set(name, value); });
  }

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
