// Creating, deleting, moving and renaming objects, and the direct links that outlast a deletion.
#include <algorithm>
#include <map>
#include <random>

#include "tests/db/database_test.h"

namespace orv::db {
namespace {

using testing::ElementsAre;

// Adds renaming by identity and the creation of direct links to what the base fixture offers.
class DynamicObjects : public DatabaseTest {
 protected:
  gdb_sObject* rename(orv_tOid identity, const std::string& name) {
    const cdh_sParseName parts = parsed(name);
    return dvol_RenameObject(&sts, identity, &parts);
  }

  orv_tDlid link_to(const std::string& name) {
    const mvol_sAttribute attribute = resolve(name).value();
    orv_sAttrRef aref;
    // The result is used unchecked, so the name must belong to something that can be linked. The
    // identity is copied out and outlives the link itself.
    return dl_Create(&sts, &attribute, mvol_AttributeToAref(&sts, &attribute, &aref))->dlid;
  }
};

/// A plain tree that says what each operation should come to. Objects go by their index, and 0 is the top.
class Model {
 public:
  struct Entry {
    std::string name;
    orv_tOix parent;
    std::vector<orv_tOix> children;
  };

  // The top is its own parent with index 0, which is where the climb in move() ends.
  std::map<orv_tOix, Entry> entries{{0, {}}};

  orv_tStatus create(orv_tOix parent, const std::string& name) {
    if (has_child(parent, name)) return GDH__DUPLNAME;
    // A refused creation uses up no index, and a removed one is never given again. The comparison
    // with the database by index depends on this.
    entries[++last_] = {name, parent};
    entries[parent].children.push_back(last_);
    return HASH__SUCCESS;
  }

  orv_tStatus remove(orv_tOix oix) {
    if (oix == 0) return GDH__VOLDELETE;
    // Objects with children are refused, so nothing is ever orphaned.
    if (!entries[oix].children.empty()) return GDH__CHILDREN;
    std::erase(entries[entries[oix].parent].children, oix);
    entries.erase(oix);
    return GDH__SUCCESS;
  }

  orv_tStatus move(orv_tOix oix, orv_tOix parent) {
    // The reference stays good while other entries are looked up, because a std::map does not move
    // its elements.
    Entry& entry = entries[oix];
    if (oix == 0) return GDH__NOTMOVABLE;
    // Moving to the present parent succeeds and keeps the object's place among its siblings.
    if (parent == entry.parent) return GDH__SUCCESS;
    // Climbs from the new parent to the top. Meeting the object on the way means that it would end
    // up below itself; this covers a move into itself, found at the first step. It comes before
    // the test for duplicates, so a move that breaks both rules reports CHILDSELF.
    for (orv_tOix above = parent; above != 0; above = entries[above].parent) {
      if (above == oix) return GDH__CHILDSELF;
    }
    if (has_child(parent, entry.name)) return GDH__DUPLNAME;

    std::erase(entries[entry.parent].children, oix);
    // Sets the new parent and appends the object there in one go, so it becomes the last child.
    entries[entry.parent = parent].children.push_back(oix);
    return GDH__SUCCESS;
  }

  orv_tStatus rename(orv_tOix oix, const std::string& name) {
    if (oix == 0) return GDH__BADARG;
    // Without the first comparison, renaming an object to the name it already has would count the
    // object as its own duplicate.
    if (name != entries[oix].name && has_child(entries[oix].parent, name)) return GDH__DUPLNAME;
    entries[oix].name = name;
    return GDH__SUCCESS;
  }

  Names children(orv_tOix parent) {
    Names names;
    for (const orv_tOix child : entries[parent].children) names.push_back(entries[child].name);
    return names;
  }

 private:
  // Compares letters exactly, while the database ignores case. The two agree because the random
  // names are single capitals.
  bool has_child(orv_tOix parent, const std::string& name) { return std::ranges::count(children(parent), name) != 0; }

  orv_tOix last_ = 0;
};

TEST_F(DynamicObjects, FollowAPlainTreeThroughRandomChangesAndLeaveNothingBehind) {
  open();
  const orv_tUInt32 before = allocations();
  Model model;
  // The fixed seed repeats the same steps in each run, so a reported step number can be found
  // again.
  std::mt19937 random(4711);
  const auto any_object = [&] { return std::next(model.entries.begin(), random() % model.entries.size())->first; };

  // The checks of the children do not stop the test by themselves, so the loop ends at the first
  // failure instead of reporting its consequences.
  for (int step = 0; step < 800 && !HasFailure(); ++step) {
    const orv_tOid chosen{any_object(), kDynamic};
    const orv_tOid other{any_object(), kDynamic};
    // Five names for many objects make duplicates frequent, which exercises the refusals.
    const std::string name(1, static_cast<char>('A' + random() % 5));

    orv_tStatus expected = 0;
    // Values 3 and 4 both move, so two steps in five are moves. The top can be chosen as well,
    // which brings up the refusals to delete, move or rename it.
    switch (random() % 5) {
      case 0:
        create(cdh_ObjidToString(chosen, 1) + ("-" + name));
        expected = model.create(chosen.oix, name);
        break;
      case 1:
        dvol_DeleteObject(&sts, chosen);
        expected = model.remove(chosen.oix);
        break;
      case 2:
        rename(chosen, name);
        expected = model.rename(chosen.oix, name);
        break;
      default: dvol_MoveObject(&sts, chosen, other); expected = model.move(chosen.oix, other.oix);
    }

    ASSERT_EQ(sts, expected) << "step " << step;
    for (const auto& [oix, entry] : model.entries)
      EXPECT_EQ(checked_children(*object_by_id(nullptr, {oix, kDynamic})), model.children(oix)) << "step " << step;
  }

  // Makes sure that the steps really built up a tree, as an empty one would pass the comparisons
  // too.
  EXPECT_GT(model.entries.size(), 10U);
  // Objects are picked at random, so those with children are refused at first and go once their
  // children are gone.
  while (model.entries.size() > 1) {
    const orv_tOix oix = any_object();
    ASSERT_EQ(dvol_DeleteObject(&sts, {oix, kDynamic}), ok(model.remove(oix)));
  }
  EXPECT_EQ(allocations(), before);
}

TEST_F(DynamicObjects, ANewObjectGetsAFreeIdentityItsSizeAndItsClasssProtection) {
  plant.classes.define("Sealed", 0x50008, 24).flagged(orv_mClassDef_RtReadOnly);
  open();

  // Index 2 is asked for and taken, so the next two creations get 1 and 3.
  EXPECT_EQ(create("Dyn:Asked", {2, kDynamic})->g.oid.oix, 2U);
  EXPECT_EQ(create("Dyn:First")->g.oid.oix, 1U);
  EXPECT_EQ(create("Dyn:Third")->g.oid.oix, 3U);
  EXPECT_EQ(create("orvNode-active")->g.oid.oix, 0x80000001U);

  const gdb_sObject* sealed = create("Dyn:Sealed", {}, 0x50008);
  // Both come from the class: 24 is its defined size, and its read-only flag becomes the object's
  // protection.
  EXPECT_EQ(std::tuple(sealed->g.size, sealed->u.n.lflags), std::tuple(24U, dbs_mFlags_readOnly));

  cdh_sParseName name = parsed("Dyn:Undefined");
  const gdb_sObject* undefined = dvol_CreateObject(&sts, &name, orv_eClass_RootVolume, 100, {});
  // Here the size passed in is used, and no protection is set.
  EXPECT_EQ(std::tuple(undefined->g.size, undefined->u.n.lflags), std::tuple(100U, 0U));
}

TEST_F(DynamicObjects, RefusalsChangeNothing) {
  const orv_tOid tank = plant.add<orv_sPlantHier>("Tank").oid();
  const orv_tOid batch = plant.add<orv_sPlantHier>("Dyn:Batch").oid();
  const orv_tOid inert = plant.add_mount("Dyn:Inert", batch);
  open();
  cache("Far", 0);
  const orv_tOid copy = cache("Copy", 1).g.oid;
  // Counted after the preparations, so that a refused call that keeps an allocation shows up in
  // the comparison below.
  const orv_tUInt32 before = allocations();

  const std::pair<std::function<bool()>, orv_tStatus> cases[] = {
      {[&] { return create("_O0.1.2.1:5"); }, GDH__NOSUCHOBJ},
      {[&] {
         // The name stops at the volume and gives no object to create.
         return create("Dyn:", {5, kDynamic});
       },
       GDH__BADNAME},
      {[&] { return create("Dyn:New", {}, 8); }, HASH__NOTFOUND},
      {[&] { return create("Dyn:Missing-New"); }, GDH__BADPARENT},
      {[&] {
         // The parent is named by an identity that does not exist.
         return create("_O0.1.2.1:5-New", {6, kDynamic});
       },
       GDH__BADPARENT},
      {[&] { return create("Dyn:Inert-New"); }, GDH__BADPARENT},
      {[&] {
         // The parent lies in Dyn, but the identity asked for belongs to Sub.
         return create("Dyn:New", {5, kSub});
       },
       GDH__BADPARENT},
      {[&] { return create("Tank-New"); }, GDH__STATICVOL},
      {[&] { return create("Dyn:BATCH"); }, GDH__DUPLNAME},
      {[&] { return create("Dyn:New", batch); }, HASH__DUPLICATE},
      {[&] { return dvol_DeleteObject(&sts, tank); }, GDH__BADOBJTYPE},
      {[&] { return dvol_DeleteObject(&sts, oid("orvNode")); }, GDH__BADOBJTYPE},
      {[&] { return dvol_MoveObject(&sts, batch, tank); }, GDH__BADPARENT},
      {[&] { return dvol_MoveObject(&sts, batch, inert); }, GDH__BADPARENT},
      {[&] {
         return dvol_MoveObject(&sts, batch, {5, kDynamic});
       },
       GDH__NOSUCHOBJ},
      {[&] { return dvol_MoveObject(&sts, copy, {}); }, GDH__REMOTE},
      {[&] { return rename(tank, "New"); }, GDH__STATICVOL},
      {[&] { return rename(batch, "Dyn:"); }, GDH__BADNAME},
      {[&] {
         return rename({5, kDynamic}, "New");
       },
       HASH__NOTFOUND},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.first()) << &c - cases;
    EXPECT_EQ(sts, c.second) << &c - cases;
  }

  EXPECT_EQ(allocations(), before);
  EXPECT_THAT(checked_children(object("Dyn:")), ElementsAre("Batch", "Inert"));

  // The static volume refuses creation and renaming, but a move within it is allowed.
  EXPECT_EQ(name_of(dvol_MoveObject(&sts, tank, oid("Node"))), "Plant:Node-Tank");
}

TEST_F(DynamicObjects, NoticesTellHowTheRingsChanged) {
  open();
  create("Dyn:A");
  create("Dyn:B");
  // Set after A and B were created, so the first notice the listener gets is the one for C.
  gdbroot->db->nethandler = {110, kRoot};

  const qcom_sQid listener = node->messages().queue();
  ASSERT_TRUE(qcom_Bind(&sts, &listener, &qcom_cQnacp));

  // Each notice as its kind and the words behind its header.
  const auto next_notice = [&] {
    std::array<orv_tUInt32, 24> words{};
    qcom_sGet get{.maxSize = sizeof words, .data = reinterpret_cast<char*>(words.data())};
    // The wait is 0, so a notice must already be queued; otherwise the result is empty and the
    // comparison fails.
    if (qcom_Get(&sts, &listener, &get, 0) == nullptr) return std::vector<orv_tUInt32>{};

    // The kind overwrites the third word, so the result begins with the kind and goes on with the
    // notice's own words.
    words[2] = get.type.s;
    return std::vector(words.begin() + 2, words.begin() + get.size / 4);
  };
  constexpr orv_tUInt32 v = kDynamic;

  create("Dyn:C");
  EXPECT_THAT(next_notice(), ElementsAre(20, 3, v, /* parent */ 0, v, 1, v, /* ring */ 1, 3, 2, 3));

  // A, now the only child of C, is linked to itself, and B becomes the first child of the old
  // parent.
  dvol_MoveObject(&sts, {1, v}, {3, v});
  EXPECT_THAT(next_notice(), ElementsAre(22, 1, v, /* own links */ 1, 1,           //
                                         /* old parent */ 0, v, 2, v, 2, 3, 3, 2,  //
                                         /* new parent */ 3, v, 1, v, 1, 1, 1, 1));

  // A is already under C, so this move sends nothing: the next notice read must be that of the
  // deletion. It leaves C alone at the top, hence the row of threes.
  dvol_MoveObject(&sts, {1, v}, {3, v});
  dvol_DeleteObject(&sts, {2, v});
  EXPECT_THAT(next_notice(), ElementsAre(21, 2, v, /* parent */ 0, v, 3, v, /* ring */ 3, 3, 3, 3));

  rename({1, v}, "x");
  const std::vector<orv_tUInt32> renamed = next_notice();
  ASSERT_EQ(renamed.size(), 22U);
  // The name appears twice, as written and in capitals, eight words or 32 bytes apart. The 3 is
  // the index of C, under which the object now lies.
  EXPECT_THAT((std::array{renamed[0], renamed[3], renamed[11], renamed[20]}), ElementsAre(23, 'x', 'X', 3));
}

TEST_F(DynamicObjects, AnObjectDeletedWhileItsCreationIsAnnouncedIsNotReturned) {
  open();
  // With a net handler set, creation sends a notice and releases the lock meanwhile, which is the
  // moment the rival waits for.
  gdbroot->db->nethandler = {110, kRoot};
  test::ChildProcess rival = on_next_release([&] {
    // Cleared so that the rival's own deletion is not announced.
    gdbroot->db->nethandler = {};
    EXPECT_TRUE(dvol_DeleteObject(&sts, {1, kDynamic}));
  });

  EXPECT_EQ(create("Dyn:Batch"), nullptr);
  EXPECT_EQ(sts, GDH__NOSUCHOBJ);
  EXPECT_EQ(rival.wait(), 0) << rival.output();
}

TEST_F(DynamicObjects, ADeletedObjectsBodyStaysUntilItsLastLinkIsCancelled) {
  open();
  const orv_tUInt32 before = allocations();
  const gdb_sObject* batch = create("Dyn:Batch");
  char* description = body_at<char>(batch->u.n.body);
  *description = 'x';

  const orv_tDlid first = link_to("Dyn:Batch.Description");
  const orv_tDlid second = link_to("Dyn:Batch");
  EXPECT_EQ(first, (orv_tDlid{2, 0x81010102}));

  ASSERT_TRUE(dvol_DeleteObject(&sts, batch->g.oid));
  EXPECT_EQ(find("Dyn:Batch"), nullptr);
  // The second link still holds the body, so `description` may be read below. After the last link
  // is cancelled it must not be touched.
  dl_Cancel(&sts, first);
  EXPECT_EQ(sts, HASH__SUCCESS);
  EXPECT_EQ(*description, 'x');

  // One link is already cancelled; the other identity has the right index but a different second
  // part.
  for (const orv_tDlid unknown : {first, orv_tDlid{second.rix, 0x80010102}}) {
    dl_Cancel(&sts, unknown);
    EXPECT_EQ(sts, GDH__DLID);
  }
  dl_Cancel(&sts, second);
  EXPECT_EQ(allocations(), before);
}

TEST_F(DynamicObjects, LinksSkipIdentitiesInUseAndAreCancelledByUser) {
  open();
  const orv_tDlid kept = link_to("Node");
  // Gives the link to another process, so that cancelling this one's links spares it.
  shm::search<dl_sLink>(gdbroot->subc_ht, kept)->user = 1;

  // Counting on from here reaches the index of `kept` first, which is taken. If that is 2, the
  // counter stands at 1 and the new link gets 3.
  gdbroot->db->dlid.rix = kept.rix - 1;
  EXPECT_EQ(link_to("Node").rix, kept.rix + 1);
  link_to("Node");

  dl_CancelUser(gdbroot->my_pid);
  EXPECT_EQ(gdbroot->db->dl_lc, 1U);
  EXPECT_EQ(object("Node").u.n.dlcount, 1U);
  EXPECT_EQ(shm::members(gdbroot->pool, &gdbroot->db->dl_lh, &dl_sLink::dl_ll).first()->dlid, kept);
}

TEST_F(DynamicObjects, DeletionInvalidatesTheObjectsSubscriptionServers) {
  open();
  const auto serve = [&](gdb_sObject& served) {
    auto* server = shm::allocate<sub_sServer>(nullptr, gdbroot->pool);
    *server = {.sts = GDH__SUCCESS, .aref = cdh_ObjidToAref(served.g.oid), .data = served.u.n.body};
    pool_QinsertPred(nullptr, gdbroot->pool, &server->subs_ll, &gdbroot->db->subs_lh);
    // The object's counter is raised along with the list, so that the two agree when the object is
    // deleted.
    ++served.u.n.subcount;
    return server;
  };
  gdb_sObject& batch = *create("Dyn:Batch");
  // The server of Node stands between the two of Batch, so the deletion must go on past a server
  // that is not concerned.
  const sub_sServer* servers[] = {serve(batch), serve(object("Node")), serve(batch)};

  dvol_DeleteObject(&sts, batch.g.oid);

  // The data reference is cleared as well, so the servers no longer point at the body of the
  // deleted object.
  for (const sub_sServer* gone : {servers[0], servers[2]})
    EXPECT_EQ(std::tuple(gone->sts, gone->data), std::tuple(GDH__NOSUCHOBJ, pool_cNRef));
  EXPECT_EQ(servers[1]->sts, GDH__SUCCESS);
}

}  // namespace
}  // namespace orv::db
