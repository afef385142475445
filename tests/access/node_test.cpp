/*
 * Tests what the database says about nodes and volumes, and how alarm and blocking levels spread
 * in the tree. The first test needs the database to be absent; the others call load() before they
 * ask. Several outputs are preset, so that a call which writes nothing, or writes too much, is
 * noticed.
 */
#include <gmock/gmock.h>

#include "tests/access/access_test.h"

namespace test {
namespace {

using Nodes = AccessTest;
using orv::ok;

TEST_F(Nodes, InitFailsWithoutADatabase) {
  EXPECT_EQ(gdh_Init("early"), GDH__DBLOCK);
  EXPECT_EQ(gdbroot, nullptr);
}

TEST_F(Nodes, ZeroIsThisNodeForItsObjectButThePlaceholderForItsInfo) {
  load();
  orv_tNid nid = 0;
  EXPECT_EQ(gdh_GetNodeIndex(&nid), GDH__SUCCESS);
  EXPECT_EQ(nid, kRoot);
  EXPECT_TRUE(ok(gdh_GetObjectNodeIndex(created("Dyn:New"), &(nid = 0))));
  EXPECT_EQ(nid, kRoot);

  orv_tOid oid{};
  EXPECT_EQ(gdh_GetNodeObject(0, &oid), GDH__SUCCESS);
  // An unknown node must not change oid: the next line still finds the id from the call before.
  EXPECT_EQ(gdh_GetNodeObject(0x777, &oid), HASH__NOTFOUND);
  EXPECT_EQ(oid, plant.node().oid());

  gdh_sNodeInfo info;
  ASSERT_EQ(gdh_GetNodeInfo(kRoot, &info), HASH__SUCCESS);
  EXPECT_STREQ(info.nodename, "Plant");
  EXPECT_EQ(info.objid, plant.node().oid());
  EXPECT_EQ(info.nix, kRoot);
  ASSERT_EQ(gdh_GetNodeInfo(0, &info), HASH__SUCCESS);
  EXPECT_STREQ(info.nodename, "******");

  EXPECT_EQ(gdh_NethandlerRunning(), GDH__NONETHANDLER);
  gdbroot->db->nethandler.qix = 110;
  EXPECT_EQ(gdh_NethandlerRunning(), GDH__SUCCESS);
}

TEST_F(Nodes, VolumeWalkSkipsVolumesThatAreOnlyMounted) {
  constexpr orv_tVid kElsewhere = 0x00010909;
  // A mount of a volume that is not loaded creates an entry that is mounted only. The walk passes
  // it over, though gdh_GetVolumeInfo still knows it.
  plant.add_mount("Far", {1, kElsewhere});
  load();

  std::vector<orv_tVid> walked;
  orv_tVid vid = 0;
  orv_tStatus sts = gdh_GetVolumeList(&vid);
  for (; ok(sts); sts = gdh_GetNextVolume(vid, &vid)) walked.push_back(vid);
  EXPECT_EQ(sts, GDH__NOSUCHVOL);
  EXPECT_THAT(walked, testing::IsSupersetOf({kRoot, kDynamic, kTestClasses}));
  EXPECT_THAT(walked, testing::Not(testing::Contains(kElsewhere)));
  EXPECT_EQ(gdh_GetNextVolume(0x777, &vid), GDH__NOSUCHVOL);

  gdh_sVolumeInfo info;
  ASSERT_EQ(gdh_GetVolumeInfo(kElsewhere, &info), GDH__SUCCESS);
  EXPECT_TRUE(info.isMounted && !info.isLoaded && !info.isCached);
  ASSERT_EQ(gdh_GetVolumeInfo(kTestClasses, &info), GDH__SUCCESS);
  EXPECT_TRUE(info.isLoaded);
  EXPECT_EQ(info.cid, orv_eClass_ClassVolume);
  EXPECT_EQ(info.time, plant.class_version);

  char name[] = "######";
  // Dyn needs four bytes with its terminator. With three, the letters are copied without one and
  // the rest of the buffer stays.
  EXPECT_EQ(gdh_VolumeIdToName(kDynamic, name, 3), GDH__NAMEBUF);
  EXPECT_STREQ(name, "Dyn###");
  EXPECT_EQ(gdh_VolumeIdToName(kDynamic, name, 4), GDH__SUCCESS);
  EXPECT_STREQ(name, "Dyn");
  EXPECT_EQ(gdh_VolumeIdToName(0x777, name, 4), GDH__NOSUCHVOL);
}

TEST_F(Nodes, MaximaGoUpTheTreeAndBlockingComesDown) {
  load();
  const auto levels = [](orv_tOid oid) {
    std::vector<orv_tUInt32> got(5, 99);
    EXPECT_TRUE(ok(gdh_GetAlarmInfo(oid, &got[0], &got[1], &got[2], &got[3], &got[4])));
    return got;
  };

  ASSERT_TRUE(ok(gdh_SetAlarmLevel(motor.oid(), 4)));
  ASSERT_TRUE(ok(gdh_SetAlarmBlockLevel(motor.oid(), 2)));
  ASSERT_TRUE(ok(gdh_SetAlarmBlockLevel(line, 1)));

  // Read as own alarm, highest alarm below, own block, highest block below, and effective block.
  // The motor's 2 outweighs the 1 from Line, while the pump, with no block of its own, takes that
  // 1.
  EXPECT_THAT(levels(line), testing::ElementsAre(0, 4, 1, 2, 1));
  EXPECT_THAT(levels(motor.oid()), testing::ElementsAre(4, 0, 2, 0, 2));
  EXPECT_THAT(levels(pump.oid()), testing::ElementsAre(0, 0, 0, 0, 1));
  EXPECT_TRUE(ok(gdh_GetAlarmInfo(line, nullptr, nullptr, nullptr, nullptr, nullptr)));
  EXPECT_EQ(gdh_SetAlarmLevel(cdh_ClassIdToObjid(kMotor), 1), GDH__BADOBJTYPE);
}

}  // namespace
}  // namespace test
