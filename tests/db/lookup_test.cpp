// Finding objects through aliases and mounts, and naming them.
#include <cstring>

#include "base/text.h"
#include "tests/db/database_test.h"

namespace orv::db {
namespace {

// The database holds an alias, a mount into another volume, an alias of that mount, a mount whose
// server does not exist, a mount inside Sub: and a mount by name. The constructor just describes
// it, so a test has to call open() before it looks anything up.
class Lookup : public DatabaseTest {
 protected:
  Lookup() {
    const orv_tOid tank = plant.add<orv_sPlantHier>("Tank", {.oix = 5}).oid();
    const orv_tOid pump = plant.add<orv_sPlantHier>("Sub:Pump").oid();
    add_all({"Tank-Inlet", "Sub:Pump-Motor"});
    plant.add_alias("Vessel", tank);
    plant.add_alias("MountAlias", plant.add_mount("Mount", pump));
    plant.add_mount("Dangling", {999, kSub});
    plant.add_mount("Sub:Inert", tank);
    plant.add_dynamic_mount("Late", "Dyn:Batch");
  }

  gdb_sObject* by_id(orv_tOid identity, vol_mTrans trans, gdb_mLo kinds = gdb_mLo_allKinds) {
    return vol_OidToObject(&sts, identity, kinds, trans, cvol_eHint_none);
  }
};

TEST_F(Lookup, ByName) {
  open();
  // The mask in trans says which references may be followed. MountAlias-Motor needs both kinds:
  // the alias leads to Mount, the mount to Sub:Pump, and Motor is found there. With aliases alone,
  // Mount-Motor ends at Mount, which has no such child. gdb_mLo_root lets the full name
  // Sub:Pump-Motor through, but refuses the same object behind a mount.
  const struct {
    const char* name;
    vol_mTrans trans;
    gdb_mLo kinds;
    const char* found;
    orv_tStatus sts;
  } cases[] = {
      {"tank-INLET", 0, gdb_mLo_allKinds, "Plant:Tank-Inlet", HASH__SUCCESS},
      {"Sub:Pump-Motor", 0, gdb_mLo_root, "Sub:Pump-Motor", HASH__SUCCESS},
      {"_O0.1.1.2:5-Inlet", 0, gdb_mLo_allKinds, "Plant:Tank-Inlet", HASH__SUCCESS},
      {"_O0.1.1.2:5", 0, gdb_mLo_allKinds, "Plant:Tank", HASH__SUCCESS},
      {"_C0.1:5", 0, gdb_mLo_allKinds, "none", GDH__NOSUCHOBJ},
      {"Vessel", vol_mTrans_mount, gdb_mLo_allKinds, "Plant:Vessel", HASH__SUCCESS},
      {"Vessel-Inlet", vol_mTrans_alias, gdb_mLo_allKinds, "Plant:Tank-Inlet", HASH__SUCCESS},
      {"Mount-Motor", vol_mTrans_alias, gdb_mLo_allKinds, "none", HASH__NOTFOUND},
      {"MountAlias-Motor", vol_mTrans_all, gdb_mLo_allKinds, "Sub:Pump-Motor", HASH__SUCCESS},
      {"Mount-Motor", vol_mTrans_all, gdb_mLo_root, "none", GDH__BADOBJTYPE},
      {"Sub:Inert", vol_mTrans_all, gdb_mLo_allKinds, "Sub:Inert", HASH__SUCCESS},
      {"Dangling", vol_mTrans_all, gdb_mLo_localKinds, "none", GDH__NOSUCHOBJ},
      {"Late", vol_mTrans_all, gdb_mLo_allKinds, "none", GDH__NODYNLOCOBJ},
      {"orvNode-missing", vol_mTrans_all, gdb_mLo_allKinds, "none", GDH__NODYNLOCOBJ},
      {"Nowhere:Tank", 0, gdb_mLo_allKinds, "none", HASH__NOTFOUND},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_of(find(c.name, c.trans, c.kinds)), c.found) << c.name;
    EXPECT_EQ(sts, c.sts) << c.name;
  }
}

TEST_F(Lookup, ByIdentity) {
  open();
  // The cached object makes kForeign a known volume, so a missing index there gives
  // GDH__NOTMOUNTED, while the unknown volume 0x00090909 gives GDH__NOSUCHOBJ.
  cache("Far", 0);
  // A client whose server cannot be reached is returned itself, as with Dangling. The status is
  // then GDH__SUCCESS in place of HASH__SUCCESS, which is how a caller can tell that the reference
  // was not followed.
  const struct {
    orv_tOid oid;
    vol_mTrans trans;
    gdb_mLo kinds;
    const char* found;
    orv_tStatus sts;
  } cases[] = {
      {oid("Tank"), 0, gdb_mLo_root, "Plant:Tank", HASH__SUCCESS},
      {oid("Tank"), 0, gdb_mLo_dynamic, "none", GDH__BADOBJTYPE},
      {oid("Mount"), 0, gdb_mLo_dynamic, "Plant:Mount", HASH__SUCCESS},
      {oid("MountAlias"), vol_mTrans_alias, gdb_mLo_allKinds, "Plant:Mount", HASH__SUCCESS},
      {oid("MountAlias"), vol_mTrans_all, gdb_mLo_allKinds, "Sub:Pump", HASH__SUCCESS},
      {oid("Dangling"), vol_mTrans_all, gdb_mLo_allKinds, "Plant:Dangling", GDH__SUCCESS},
      {orv_cNOid, 0, gdb_mLo_allKinds, "none", GDH__NOSUCHOBJ},
      {{999, kSub}, 0, gdb_mLo_heldKinds, "none", GDH__NOSUCHOBJ},
      {{999, kSub}, 0, gdb_mLo_allKinds, "none", GDH__NOTMOUNTED},
      {{999, kForeign}, 0, gdb_mLo_allKinds, "none", GDH__NOTMOUNTED},
      {{999, 0x00090909}, 0, gdb_mLo_allKinds, "none", GDH__NOSUCHOBJ},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(name_of(by_id(c.oid, c.trans, c.kinds)), c.found) << &c - cases;
    EXPECT_EQ(sts, c.sts) << &c - cases;
  }
}

TEST_F(Lookup, ARingOfClientsGivesTheClientItself) {
  open();
  // The reference is overwritten in the record: Mount now leads to MountAlias, and MountAlias back
  // to Mount. Following them without a bound would not end.
  object("Mount").g.soid = oid("MountAlias");

  for (const char* name : {"Plant:Mount", "Plant:MountAlias"}) {
    EXPECT_EQ(name_of(by_id(oid(name), vol_mTrans_all)), name);
    EXPECT_EQ(sts, GDH__SUCCESS);
  }
}

TEST_F(Lookup, TheParentOfAName) {
  open();
  // References are followed for a parent too, so Mount-New belongs below Sub:Pump. A bare identity
  // gives the parent of the object it names: index 5 is Tank, whose parent is the volume object,
  // and index 0 is the volume object, which has no parent.
  const std::pair<const char*, const char*> cases[] = {{"New", "Plant:"},         {"Sub:New", "Sub:"},
                                                       {"Mount-New", "Sub:Pump"}, {"_O0.1.1.2:5-New", "Plant:Tank"},
                                                       {"_O0.1.1.2:5", "Plant:"}, {"_O0.1.1.2:0", "none"},
                                                       {"Missing-New", "none"},   {"Sub:", "none"},
                                                       {"Nowhere:New", "none"},   {"_O0.1.1.2:6-New", "none"}};

  for (const auto& [name, parent] : cases) {
    cdh_sParseName parts = parsed(name);
    const gdb_sObject* found = vol_NameToParentObject(&sts, &parts, gdb_mLo_allKinds, vol_mTrans_all);
    EXPECT_EQ(name_of(found), parent) << name;
    // An unknown volume gives the same GDH__NOSUCHOBJ as a missing parent, unlike the search by
    // name, which gives HASH__NOTFOUND for Nowhere:Tank.
    EXPECT_EQ(sts, found != nullptr ? HASH__SUCCESS : GDH__NOSUCHOBJ) << name;
  }
}

TEST_F(Lookup, ADynamicMountFindsItsObjectOnceThatExists) {
  open();
  gdb_sObject& late = object("Late");

  vol_MountDynObject(&sts, &late);
  EXPECT_EQ(sts, GDH__NOMOUNTOBJECT);

  gdb_sObject* batch = create("Dyn:Batch");
  // The second round shows that a client already mounted can be mounted again.
  for (int round = 0; round < 2; ++round) {
    vol_MountDynObject(&sts, &late);
    EXPECT_TRUE(ok(sts));
  }
  EXPECT_EQ(find("Late", vol_mTrans_all), batch);

  const gdb_sMountServer* server = mount_server_by_id(nullptr, batch->g.oid);
  EXPECT_EQ(record_at<gdb_sObject>(server->msor), batch);
  EXPECT_EQ(clients_of(*server).first(), &late);

  dvol_DeleteObject(&sts, batch->g.oid);
  // The server record outlives the object it stood for; just its reference to that object is
  // cleared.
  EXPECT_EQ(server->msor, pool_cNRef);
}

TEST_F(Lookup, ADynamicMountRefusesABadBody) {
  open();
  gdb_sObject& late = object("Late");
  const auto mount = [&](gdb_sObject& client) {
    vol_MountDynObject(&sts, &client);
    return sts;
  };

  // Without a terminator the whole body reads as one overlong name. The fill uses the full size,
  // so it has to come before the size is cut to 100.
  std::memset(vol_ObjectToAddress(&sts, &late), 'x', late.g.size);
  EXPECT_EQ(mount(late), CDH__NAMELEN);
  late.g.size = 100;
  EXPECT_EQ(mount(late), GDH__RTDBNULL);
  EXPECT_EQ(mount(object("Vessel")), GDH__RTDBNULL);
  EXPECT_EQ(mount(object("Tank")), GDH__BADARG);
  expect_death([&] { mount(object("Sub:Pump")); }, GDH__WEIRD, "only root volumes can mount");
}

TEST_F(Lookup, NamesHaveThePartsAskedForAndNeverOverrunTheBuffer) {
  open();
  const gdb_sObject& motor = object("Sub:Pump-Motor");
  const std::pair<cdh_mName, std::string> cases[] = {{kFullName, "Sub:Pump-Motor"},
                                                     {cdh_mName_path, "Pump-"},
                                                     {cdh_mName_object, "Motor"},
                                                     {cdh_mName_volume | cdh_mName_object, "Sub:Motor"},
                                                     {0, ""}};

  for (const auto& [parts, expected] : cases) {
    // The exact size is the text and its terminator, 15 bytes for Sub:Pump-Motor. One byte less
    // has to fail rather than give a shortened name.
    std::vector<char> exact(expected.size() + 1, '?');
    EXPECT_STREQ(vol_ObjectToName(&sts, &motor, parts, exact.data(), exact.size()), expected.c_str());

    // When no parts are asked for, the expected text is empty and this buffer has size zero,
    // without room for even the terminator.
    std::vector<char> too_small(expected.size());
    EXPECT_EQ(vol_ObjectToName(&sts, &motor, parts, too_small.data(), too_small.size()), nullptr);
    EXPECT_EQ(sts, GDH__NAMEBUF);
  }
}

TEST_F(Lookup, ABlocksAttributesAreTheValuesOfItsChildren) {
  struct Body {
    orv_tInt32 Value[4];
  };
  plant.classes.define<Body>("Cell", 0x50008).with({ORV_MEMBER(Value)});
  plant.classes.define("Block", orv_eClass_Block, 8);
  // With the same tree in both volumes, a search that loses the volume would show itself by ending
  // at Plant:X-A-B.
  for (const std::string volume : {"Plant:", "Sub:"}) {
    plant.add<Body>(volume + "X", {.cid = orv_eClass_Block});
    add_all({volume + "X-A"});
    plant.add<Body>(volume + "X-A-B");
  }
  open();

  for (const char* name : {"Sub:X.A.B[2]", "_O0.1.2.2:0-X.A.B[2]"}) {
    const auto cell = resolve(name);
    ASSERT_TRUE(cell) << name;
    EXPECT_EQ(name_of(cell->op), "Sub:X-A-B");
    // Value holds 4-byte integers, so element 2 starts at 2 * 4 = 8.
    EXPECT_EQ(cell->offs, 8U);
  }

  EXPECT_FALSE(resolve("X.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A.A"));
  EXPECT_EQ(sts, CDH__INVSYNTAX);
}

}  // namespace
}  // namespace orv::db
