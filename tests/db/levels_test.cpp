// Alarm and block levels, and their maxima.
#include <algorithm>
#include <map>
#include <random>

#include "tests/db/database_test.h"

namespace orv::db {
namespace {

using Levels = DatabaseTest;

// Up to a thousand random changes are mirrored in two maps, and after each change the expected
// maxima are worked out afresh from them. The maps know the tree by its names alone, so they
// cannot share a mistake with the update under test.
TEST_F(Levels, TheMaximaAlwaysEqualARecount) {
  const Names in_root{"Plant:A", "Plant:A-B", "Plant:A-B-C", "Plant:A-B-D", "Plant:A-E", "Plant:F"};
  const Names in_sub{"Sub:S-T", "Sub:S-T-U", "Sub:S-V"};
  add_all(in_root);
  plant.add_mount("A-B-Mount", plant.add<orv_sPlantHier>("Sub:S").oid());
  add_all(in_sub);
  open();

  Names all = in_root;
  all.insert(all.end(), in_sub.begin(), in_sub.end());
  all.push_back("Sub:S");

  using Set = std::map<std::string, orv_tUInt32>;
  const auto highest_below = [](const Set& levels, const std::string& prefix) {
    orv_tUInt32 highest = 0;
    for (const auto& [name, level] : levels) highest = name.starts_with(prefix) ? std::max(highest, level) : highest;
    return highest;
  };

  Set alarms, blocks;
  std::mt19937 random(4711);
  for (int step = 0; step < 1000 && !HasFailure(); ++step) {
    const std::string& changed = all[random() % all.size()];
    // At least half of the draws clear a level. A maximum then has to fall back to the highest
    // level left, say from 5 to 3, which an update that can just raise would miss.
    const orv_tUInt32 level = random() % 2 == 0 ? 0 : random() % 6;
    if (random() % 2 == 0)
      vol_SetAlarmLevel(&sts, &object(changed), alarms[changed] = level);
    else
      vol_SetBlockLevel(&sts, &object(changed), blocks[changed] = level);

    for (const std::string& name : all) {
      SCOPED_TRACE(name + " after step " + std::to_string(step));
      const gdb_sObject& top = object(name);
      const bool above_mount = name == "Plant:A" || name == "Plant:A-B";
      // The added dash leaves out the object's own level: "Plant:A-B-" matches Plant:A-B-C but not
      // Plant:A-B.
      EXPECT_EQ(top.u.n.ral.maxa, highest_below(alarms, name + "-"));
      EXPECT_EQ(top.u.n.ral.maxb, highest_below(blocks, name + "-"));
      // Levels from across the mount are kept apart from those of the object's own tree. The
      // prefix takes in Sub:S itself, since the level of a mount server counts for the ancestors
      // of its client.
      EXPECT_EQ(top.l.al.maxa, above_mount ? highest_below(alarms, "Sub:") : 0);
      EXPECT_EQ(top.l.al.maxb, above_mount ? highest_below(blocks, "Sub:") : 0);
    }
    EXPECT_EQ(object("Plant:").u.n.ral.maxa, highest_below(alarms, "Plant:"));
  }
}

TEST_F(Levels, AnAliasShowsItsServersBranchEvenFromInsideIt) {
  const orv_tOid pump = plant.add<orv_sPlantHier>("Pump").oid();
  add_all({"Pump-Motor", "Overview"});
  plant.add_alias("Overview-Pump", pump);
  // The alias lies below its own server, so a change that climbs from Pump-Motor to Pump and on to
  // the aliases of Pump comes back to Pump. The update has to end all the same.
  plant.add_alias("Pump-Motor-Self", pump);
  open();

  vol_SetAlarmLevel(&sts, &object("Pump-Motor"), 3);
  EXPECT_EQ(sts, 1);
  EXPECT_EQ(object("Overview-Pump").u.n.ral.maxa, 3U);
  EXPECT_EQ(object("Overview").u.n.ral.maxa, 3U);

  vol_SetAlarmLevel(&sts, &object("Pump"), 4);
  EXPECT_EQ(object("Overview-Pump").l.al.a, 4U);
  EXPECT_EQ(object("Overview").u.n.ral.maxa, 4U);

  const orv_tUInt32 stamp = gdbroot->db->al_idx;
  vol_SetAlarmLevel(&sts, &object("Pump"), 4);
  EXPECT_EQ(gdbroot->db->al_idx, stamp);
}

TEST_F(Levels, AnotherNodesLevelsAreOnlyReportedAndReachItsMountClients) {
  add_all({"Area"});
  plant.add_mount("Area-Mount", {1, kForeign});
  open();
  gdb_sVolume* far = volume_of(cache("Far", 0));
  gdb_sObject& server = cache("Server", 1);
  gdb_sObject& plain = cache("Plain", 2);
  vol_LinkObject(&sts, far, &server, vol_mLink_loMountServer);

  vol_SetBlockLevel(&sts, &server, 1);
  EXPECT_EQ(sts, GDH__NOTOWNED);

  vol_UpdateAlarm(&sts, &plain, {.a = 1, .b = 2, .maxa = 3, .maxb = 4, .idx = 77});
  EXPECT_EQ(std::tuple(plain.l.al.maxb, plain.l.al.idx), std::tuple(4U, 77U));

  const net_sAlarm& area = object("Area").l.al;
  // An ancestor of the client sees the higher of the server's own level and the maximum below it:
  // max(1, 3) = 3 for alarms and max(4, 2) = 4 for blocks.
  vol_UpdateAlarm(&sts, &server, {.a = 1, .b = 4, .maxa = 3, .maxb = 2});
  EXPECT_EQ(std::tuple(area.maxa, area.maxb), std::tuple(3U, 4U));
  vol_UpdateAlarm(&sts, &server, {.a = 1});
  EXPECT_EQ(std::tuple(area.maxa, area.maxb), std::tuple(1U, 0U));
  EXPECT_EQ(object("Area").u.n.ral.maxa, 0U);
}

}  // namespace
}  // namespace orv::db
