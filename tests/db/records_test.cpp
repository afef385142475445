// Making records, and linking them into the directory.
#include "tests/db/database_test.h"

namespace orv::db {
namespace {

using testing::ElementsAre;

class Records : public DatabaseTest {
 protected:
  gdb_sVolume* sub() { return volume_by_id(nullptr, kSub); }

  // The new record is not yet part of the directory; vol_LinkObject puts it there. Parent index 0
  // is the volume object, so by default the object goes to the top level of Sub:.
  gdb_sObject* make(const char* name, orv_tOix oix, orv_tOix parent = 0) {
    return gdb_AddObject(&sts, name, {oix, kSub}, orv_eClass_PlantHier, 80, {parent, kSub}, 0, orv_cNOid);
  }

  // Linking and unlinking take the same mask here, so that unlinking can undo each part that
  // linking did.
  static constexpr vol_mLink kEverything = vol_mLink_firstPass | vol_mLink_secondPass | vol_mLink_noSub;
};

TEST_F(Records, AddersFindWhatExists) {
  open();

  gdb_sClass* added = gdb_AddClass(&sts, 0x50008, gdb_mAdd_onlyNew);
  EXPECT_TRUE(ok(sts));
  EXPECT_EQ(gdb_AddClass(&sts, 0x50008, gdb_mAdd_findOrAdd), added);
  EXPECT_EQ(sts, GDB__ALRADD);
  EXPECT_EQ(gdb_AddClass(&sts, 0x50008, gdb_mAdd_onlyNew), nullptr);
  EXPECT_EQ(sts, GDB__DUPLADD);

  // 42 is a marker, which shows that neither of the next two adders writes a status. The own node
  // is returned even with gdb_mAdd_onlyNew, and orv_cNOid gets no mount server even with
  // gdb_mAdd_findOrAdd.
  sts = 42;
  EXPECT_EQ(gdb_AddNode(&sts, kRoot, gdb_mAdd_onlyNew), gdbroot->my_node);
  EXPECT_EQ(gdb_AddMountServer(&sts, orv_cNOid, gdb_mAdd_findOrAdd), nullptr);
  EXPECT_EQ(sts, 42);

  // Without a status pointer the failed search cannot be reported, and it ends the process.
  expect_death([] { gdb_AddAliasServer(nullptr, {99, kSub}, 0); }, GDH__WEIRD, "getting alias server object");
}

TEST_F(Records, AVolumeGetsItsKindsFromItsClassAndItsLoad) {
  open();
  constexpr gdb_mLoad kNative = gdb_mLoad_native | gdb_mLoad_loaded;
  const struct {
    orv_tCid cid;
    orv_tNid nid;
    gdb_mLoad load;
    gdb_mLv flags;
  } cases[] = {
      {orv_eClass_SubVolume, kRoot, kNative, 0x010b0f04},
      {orv_eClass_SystemVolume, kRoot, kNative, 0x060b0f04},
      {orv_eClass_DynamicVolume, kRoot, kNative, 0x0c0b0f04},
      {orv_eClass_SharedVolume, kRoot, 0, 0x08010f04},
      {orv_eClass_DetachedClassVolume, kRoot, kNative | gdb_mLoad_privat, 0x104b0f04},
      {orv_eClass_SubVolume, kForeign, gdb_mLoad_netCached, 0xa0040704},
      {orv_eClass_ClassVolume, kForeign, gdb_mLoad_fileCached, 0xd0040704},
  };

  orv_tVid vid = 0x00050100;
  for (const auto& c : cases) {
    const gdb_sVolume* volume = gdb_LoadVolume(&sts, ++vid, "", c.cid, c.nid, {}, c.load, &gdbroot->my_node->fm);
    EXPECT_EQ(volume->l.flags, c.flags) << std::hex << c.cid;
    // A volume that belongs to another node shows 0 here, not the identity of that node.
    EXPECT_EQ(volume->g.nid, c.nid == kRoot ? kRoot : 0);
  }
  EXPECT_EQ(gdbroot->my_volume->l.flags, 0x008b0f0cU);

  // The list does not follow the order of loading: the volume loaded fifth, 0x00050105, comes
  // first, and the shared volume loaded fourth comes last.
  const auto owned = list_of<gdb_sVolume>(gdbroot->my_node->own_lh, offsetof(gdb_sVolume, l.own_ll));
  EXPECT_STREQ(owned.first()->g.name.orig, "0_5_1_5");
  EXPECT_STREQ(owned.last()->g.name.orig, "0_5_1_4");
  // New identities start at index 0x80000000 in the system volume, but at 0 in the dynamic volume.
  EXPECT_EQ(volume_by_id(nullptr, 0x00050102)->u.n.next_oid, (orv_tOid{0x80000000, 0x00050102}));
  EXPECT_EQ(volume_by_id(nullptr, 0x00050103)->u.n.next_oid, (orv_tOid{0, 0x00050103}));

  // The identity is new, but the name differs from that of Sub: in case alone, and that counts as
  // a duplicate.
  expect_death([] { gdb_LoadVolume(nullptr, 0x00060001, "sub", 0, 0, {}, 0, nullptr); }, HASH__DUPLICATE,
               "adding volume: 0.6.0.1 (sub)");
}

TEST_F(Records, LinkingAgainChangesNothingAndUnlinkingUndoesAll) {
  add_all({"Sub:First"});
  open();
  const orv_tUInt32 before = allocations();

  gdb_sObject* linked = make("Second", 1);
  // The second pass finds the object linked already. It must take no memory and make no second
  // entry in the lists, so the count stays two above the start.
  for (int pass = 0; pass < 2; ++pass) ASSERT_EQ(vol_LinkObject(&sts, sub(), linked, kEverything), linked);
  EXPECT_EQ(allocations(), before + 2);
  EXPECT_THAT(checked_children(object("Sub:")), ElementsAre("First", "Second"));
  EXPECT_EQ(mvol_ClassList(&sts, orv_eClass_PlantHier, {}, mvol_eList_last), linked);

  // The record is freed as well, as the allocation count shows, so `linked` must not be read after
  // this call.
  vol_UnlinkObject(&sts, sub(), linked, kEverything);
  EXPECT_EQ(allocations(), before);
  EXPECT_THAT(checked_children(object("Sub:")), ElementsAre("First"));
  EXPECT_EQ(name_of(objects_of(*sub()).last()), "Sub:First");
  EXPECT_EQ(name_of(mvol_ClassList(&sts, orv_eClass_PlantHier, {}, mvol_eList_last)), "Sub:First");
}

TEST_F(Records, LinkingRefusesATakenIdentityAndEndsOnAnOrphanOrATakenName) {
  plant.add<orv_sPlantHier>("Sub:First", {.oix = 1});
  open();

  EXPECT_EQ(vol_LinkObject(&sts, sub(), make("Twin", 1), vol_mLink_firstPass), nullptr);
  EXPECT_EQ(sts, HASH__DUPLICATE);

  // A missing parent or a taken name ends the process even though a status pointer is given; the
  // taken identity above is left to the caller.
  expect_death([&] { vol_LinkObject(&sts, sub(), make("Lost", 2, 77), 0); }, HASH__NOTFOUND,
               "Orphan found. Objid 0.1.2.2:2, Name Lost");
  expect_death([&] { vol_LinkObject(&sts, sub(), make("FIRST", 3), vol_mLink_firstPass); }, HASH__DUPLICATE,
               "hash_Insert(sts, gdbroot->family_ht, op)");
}

TEST_F(Records, AnUnlinkedParentGoesWithItsLastChild) {
  open();
  const orv_tUInt32 before = allocations();
  gdb_sObject* parent = vol_LinkObject(&sts, sub(), make("Parent", 1), kEverything);
  gdb_sObject* child = vol_LinkObject(&sts, sub(), make("Child", 2, 1), kEverything);

  // The parent is marked and not freed while Child still hangs below it. Unlinking Child then
  // frees both, so neither pointer may be used afterwards.
  vol_UnlinkObject(&sts, sub(), parent, kEverything);
  EXPECT_TRUE(parent->u.n.flags & gdb_mNo_pendingDelete);
  EXPECT_EQ(name_of(child), "nameless");

  vol_UnlinkObject(&sts, sub(), child, kEverything);
  EXPECT_EQ(allocations(), before);
}

TEST_F(Records, SubClassObjectsShareTheirHostsBody) {
  add_all({"Sub:Host"});
  open();
  gdb_sObject& host = object("Sub:Host");
  const auto link = [&](orv_tOix oix, orv_tOid parent, orv_tUInt32 offset) {
    gdb_sScObject* sc = gdb_AddScObject(&sts, {oix, 0x01000000 | kSub}, orv_eClass_Av, 8, parent, 0, 0, 0);
    // The offset counts from the body of the parent and has to be set before linking, which works
    // out the address: outer lies at 16, and inner at 16 + 8 = 24 in the host's body.
    sc->offset = offset;
    return vol_LinkScObject(&sts, sub(), sc, 0x1ff);
  };

  const gdb_sScObject* outer = link(1, host.g.oid, 16);
  const gdb_sScObject* inner = link(2, outer->oid, 8);

  EXPECT_EQ(inner->body, host.u.n.body + 24);
  EXPECT_EQ(record_at<gdb_sScObject>(inner->por), outer);
  EXPECT_EQ(record_at<gdb_sClass>(inner->cr)->cid, orv_eClass_Av);
  EXPECT_EQ(list_of<gdb_sScObject>(host.u.n.sc_lh, offsetof(gdb_sScObject, sib_ll)).first(), outer);
  EXPECT_EQ(outer->flags, 0x3000fU);
  EXPECT_EQ(inner->flags, 0x5000fU);

  EXPECT_EQ(link(2, host.g.oid, 0), nullptr);
  EXPECT_EQ(sts, HASH__DUPLICATE);
}

TEST_F(Records, OnlyANativeVolumeCanBeMountedOnAnotherNode) {
  open();
  cache("Far", 0);
  gdb_sNode* other = gdb_AddNode(&sts, kForeign, 0);
  const auto mounted = shm::members(gdbroot->pool, &other->nodmo_lh, &gdb_sMountedOn::nodmo_ll);

  EXPECT_EQ(vol_AddMountedOn(&sts, kForeign, other), nullptr);
  EXPECT_EQ(sts, GDH__NOSUCHVOL);

  gdb_sMountedOn* record = vol_AddMountedOn(&sts, kSub, other);
  ASSERT_EQ(mounted.first(), record);
  EXPECT_EQ(record_at<gdb_sVolume>(record->vr), sub());

  // The record stands in a list of the node and in one of the volume, and removal has to take it
  // out of both.
  vol_RemoveMountedOn(&sts, record);
  EXPECT_EQ(mounted.first(), nullptr);
  EXPECT_TRUE(pool_QisEmpty(&sts, gdbroot->pool, &sub()->u.n.volmo_lh));
}

}  // namespace
}  // namespace orv::db
