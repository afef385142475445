// A PLC program that reads a signal of another node.
#include <gtest/gtest.h>

#include "db/gdb.h"
#include "db/lock.h"
#include "standin/network.h"
#include "tests/system/following_program.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

/// Runs following_plc on a node beside the mill, which holds the level that it follows.
class RemoteSignal : public SystemTest {
 protected:
  // The indexes come from the same constants as the program's own references, so node and program
  // agree on them. The mill is not loaded here: each test adds it to a network when it needs it.
  RemoteSignal() {
    plant.add<orv_sClass_PlcProcess>("Node-Plc");
    plant.add<orv_sClass_PlcThread>("Node-Plc-Thread", {.oix = kFollowingThread.oix})->ScanTime = 0.005F;
    plant.add<orv_sClass_Av>("Follower", {.oix = kFollower.oix});
    load();
  }

  // Compares exactly, which holds because the values used, such as 2.5 and -40, have exact float
  // forms.
  static bool follows_to(float value) {
    return eventually([&] { return get<float>("Follower.ActualValue") == value; });
  }

  // Declared before level, whose initialiser adds an object to it.
  standin::Description mill{kFollowed.vid, "Mill"};
  standin::Object<orv_sClass_Av> level = mill.add<orv_sClass_Av>("Level", {.oix = kFollowed.oix});
};

TEST_F(RemoteSignal, IsReadThroughItsSubscriptionBufferUntilTheProcessStops) {
  standin::Network network(node->node(), plant);
  // A peer of the other byte order, so the values must be converted on their way.
  standin::Peer& peer = network.add(mill, {.byte_order = std::endian::big});
  standin::Subprocess& process = run("following_plc", "Plc");
  for (const float value : {2.5F, -40.0F}) {
    peer.value_behind<float>(level.part(level->ActualValue)) = value;
    network.publish();
    EXPECT_TRUE(follows_to(value));
  }
  network.time_out(peer);
  EXPECT_TRUE(follows_to(0));

  // One subscription serves every scan, and the level is not asked for by other means.
  EXPECT_EQ(network.sent(net_eMsg_subAdd).size(), 1);
  EXPECT_EQ(network.sent(net_eMsg_getObjectInfo).size(), 0);

  handshake().stop();
  EXPECT_EQ(process.wait(std::chrono::seconds(10)), 0);
  // The subscription list is shared, so it is read under the lock. It must be empty once the
  // process has stopped.
  const orv::db::ScopeLock lock;
  EXPECT_EQ(orv::db::node_by_id(nullptr, peer.nid())->subc_lc, 0U);
}

TEST_F(RemoteSignal, OfANodeThatComesUpAfterTheStartIsReadOnceItIsUp) {
  standin::Network network(node->node(), plant);
  run("following_plc", "Plc");
  standin::Peer& peer = network.add(mill);
  peer.value_behind<float>(level.part(level->ActualValue)) = 2.5F;
  network.publish();
  EXPECT_TRUE(follows_to(2.5F));
  handshake().stop();
}

TEST_F(RemoteSignal, OfANodeThatIsDownKeepsItsLastValueUntilItTimesOut) {
  standin::Network network(node->node(), plant);
  standin::Peer& peer = network.add(mill);
  run("following_plc", "Plc");
  float& value = peer.value_behind<float>(level.part(level->ActualValue));
  value = 2.5F;
  network.publish();
  EXPECT_TRUE(follows_to(2.5F));

  network.disconnect(peer);
  value = 9;
  network.publish();
  const auto scans = [] { return get<orv_tUInt32>("Node-Plc-Thread.Count"); };
  // The count is captured once, at the first look. From 100 it waits for 103, so at least one
  // whole scan lies after the publish that must not arrive.
  EXPECT_TRUE(eventually([&, before = scans()] { return scans() > before + 2; }));
  EXPECT_EQ(get<float>("Follower.ActualValue"), 2.5F);
  network.time_out(peer);
  EXPECT_TRUE(follows_to(0));

  // The 9 written while the peer was down is still in its cell, and arrives with the next publish.
  network.connect(peer, "Mill");
  network.publish();
  EXPECT_TRUE(follows_to(9));
  handshake().stop();
}

}  // namespace
}  // namespace test
