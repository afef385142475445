// A PLC program that reads a signal of another node.
#include <gtest/gtest.h>

#include "db/gdb.h"
#include "db/lock.h"
#include "standin/network.h"
#include "tests/system/following_program.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

using RemoteSignal = SystemTest;

TEST_F(RemoteSignal, IsReadThroughItsSubscriptionBufferUntilTheProcessStops) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  plant.add<orv_sClass_PlcThread>("Node-Plc-Thread", {.oix = kFollowingThread.oix})->ScanTime = 0.005F;
  plant.add<orv_sClass_Av>("Follower", {.oix = kFollower.oix});
  standin::Description mill(kFollowed.vid, "Mill");
  const auto level = mill.add<orv_sClass_Av>("Level", {.oix = kFollowed.oix});
  load();

  standin::Network network(node->node(), plant);
  standin::Peer& peer = network.add(mill, {.byte_order = std::endian::big});
  standin::Subprocess& process = run("following_plc", "Plc");
  const auto follows_to = [](float value) {
    return eventually([&] { return get<float>("Follower.ActualValue") == value; });
  };

  for (const float value : {2.5F, -40.0F}) {
    peer.value_behind<float>(level.part(level->ActualValue)) = value;
    network.publish();
    EXPECT_TRUE(follows_to(value));
  }
  network.time_out(peer);
  EXPECT_TRUE(follows_to(0));

  EXPECT_EQ(network.sent(net_eMsg_subAdd).size(), 1);
  EXPECT_EQ(network.sent(net_eMsg_getObjectInfo).size(), 0);

  handshake().stop();
  EXPECT_EQ(process.wait(std::chrono::seconds(10)), 0);
  const orv::db::ScopeLock lock;
  EXPECT_EQ(orv::db::node_by_id(nullptr, peer.nid())->subc_lc, 0U);
}

}  // namespace
}  // namespace test
