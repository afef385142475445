/*
 * Creates, deletes, moves and renames objects in the dynamic volume and checks the results. The
 * random test makes each change twice, in the node and in a tree of Model. The helpers ending in
 * _both work out from the tree which status the API must return, and change the tree only where
 * they expect success. After each step expect_same compares names, identities and the order of
 * siblings. The other tests cover refusals and dynamic mounts.
 */
#include <algorithm>
#include <deque>
#include <random>

#include "tests/access/access_test.h"

namespace test {
namespace {

using orv::ok;

/// An object as a plain tree holds it.
struct Model {
  orv_tOid oid;
  std::string name;
  // Null for the volume, and for an object that has been deleted.
  Model* parent = nullptr;
  std::vector<Model*> children;

  // Built from the volume downwards: B below A is "Dyn:A-B", with no hyphen after the colon.
  std::string full_name() const {
    if (parent == nullptr) return "Dyn:";
    return parent->name_below(name);
  }
  std::string name_below(const std::string& child) const {
    return full_name() + (parent != nullptr ? "-" : "") + child;
  }

  bool has_child(const std::string& wanted) const { return std::ranges::count(children, wanted, &Model::name) != 0; }
  // An object lies in itself too, so moving it below itself counts as circular.
  bool lies_in(const Model* other) const { return this == other || (parent != nullptr && parent->lies_in(other)); }

  // Goes to the end of the new parent's children, which is where expect_same requires the API to
  // list a created or moved object.
  void move_to(Model* new_parent) {
    if (parent != nullptr) std::erase(parent->children, this);
    parent = new_parent;
    if (parent != nullptr) parent->children.push_back(this);
  }
};

class Lifecycle : public AccessTest {
 protected:
  void create_both(Model& parent, const std::string& name) {
    orv_tOid oid{};
    ASSERT_EQ(create(parent.name_below(name), &oid), parent.has_child(name) ? GDH__DUPLNAME : HASH__SUCCESS);
    // A refused creation leaves the zero identity, and there is nothing to add to the tree.
    if (oid == orv_cNOid) return;

    // A deque keeps its elements in place when it grows at the end, so the pointers in `alive`,
    // `parent` and `children` stay valid. Deleted models remain in it and only leave `alive`.
    alive.push_back(&models.emplace_back(Model{oid, name}));
    alive.back()->move_to(&parent);
  }

  void delete_both(Model& object) {
    ASSERT_EQ(gdh_DeleteObject(object.oid), object.children.empty() ? GDH__SUCCESS : GDH__CHILDREN);
    if (!object.children.empty()) return;

    object.move_to(nullptr);
    std::erase(alive, &object);
  }

  static void move_both(Model& object, Model& parent) {
    const orv_tStatus sts = gdh_MoveObject(object.oid, parent.parent != nullptr ? parent.oid : orv_cNOid);
    // The order of these cases matters. An object moved to the parent it already has would find
    // its own name there and look like a duplicate, so that case comes before the one for names.
    if (parent.lies_in(&object)) return expect_status(sts, GDH__CHILDSELF);
    if (object.parent == &parent) return expect_status(sts, GDH__SUCCESS);
    if (parent.has_child(object.name)) return expect_status(sts, GDH__DUPLNAME);

    expect_status(sts, GDH__SUCCESS);
    object.move_to(&parent);
  }

  static void rename_both(Model& object, const std::string& name) {
    // Its own name is no clash. The parent is never null here, as the volume is not picked for
    // renaming.
    const bool taken = name != object.name && object.parent->has_child(name);
    ASSERT_EQ(gdh_RenameObject(object.oid, name.c_str()), taken ? GDH__DUPLNAME : GDH__SUCCESS);
    if (!taken) object.name = name;
  }

  static void expect_status(orv_tStatus sts, orv_tStatus expected) { EXPECT_EQ(sts, expected); }

  static void expect_same(const Model& model) {
    EXPECT_EQ(name_of(model.oid, orv::access::kFullName), model.full_name());

    orv_tOid child{};
    orv_tStatus sts = gdh_GetChild(model.oid, &child);
    for (const Model* expected : model.children) {
      ASSERT_TRUE(ok(sts));
      EXPECT_EQ(child, expected->oid);
      EXPECT_EQ(aref(expected->full_name()).Objid, child);
      // The call that fails after the last child must leave `child` as it was, because the walk
      // back starts from it.
      sts = gdh_GetNextSibling(child, &child);
    }
    EXPECT_FALSE(ok(sts));

    // Three children allow two steps back, and the third must fail. Without children `child` is
    // still zero, and the first step fails.
    for (std::size_t i = model.children.size(); i > 1; --i) EXPECT_TRUE(ok(gdh_GetPreviousSibling(child, &child)));
    EXPECT_FALSE(ok(gdh_GetPreviousSibling(child, &child)));
  }

  std::deque<Model> models{Model{{0, kDynamic}}};
  // Takes the address of the first model, so it has to be declared after `models`.
  std::vector<Model*> alive{&models.front()};  ///< The volume first.
};

TEST_F(Lifecycle, RandomChangesAgreeWithAPlainTree) {
  load();
  // A fixed seed repeats the same steps in each run. The loop ends at the first failure, as the
  // tree may no longer match the node after it.
  std::mt19937 random(1);
  for (int step = 0; step < 1000 && !HasFailure(); ++step) {
    // Five names for up to 14 objects make clashes frequent.
    const std::string name(1, 'A' + random() % 5);
    Model& place = *alive[random() % alive.size()];
    // Below 15 entries, the volume included, it only creates, so a deletion is made up for before
    // the next other change.
    if (alive.size() < 15) {
      create_both(place, name);
    } else {
      // Skips the volume at index 0. `place` may still be the volume, the object itself or
      // something below it.
      Model& object = *alive[1 + random() % (alive.size() - 1)];
      switch (random() % 3) {
        case 0: delete_both(object); break;
        case 1: move_both(object, place); break;
        case 2: rename_both(object, name); break;
      }
    }
    for (const Model* model : alive) expect_same(*model);
  }
}

TEST_F(Lifecycle, RefusesWhatMakesNoSense) {
  load();
  const orv_tOid object = created("Dyn:Object");
  // Not zero, so that the check after the creations shows that none of them wrote an identity.
  orv_tOid oid = kMissing;

  EXPECT_EQ(create("Top", &oid), GDH__STATICVOL);
  EXPECT_EQ(create("Line-Child", &oid), GDH__STATICVOL);
  EXPECT_EQ(create("Dyn:", &oid), GDH__BADNAME);
  EXPECT_EQ(create("Dyn:Part.Speed", &oid), GDH__BADNAME);
  EXPECT_EQ(create("Dyn:Nothing-Child", &oid), GDH__BADPARENT);
  // Differs from the existing name only in case.
  EXPECT_EQ(create("Dyn:OBJECT", &oid), GDH__DUPLNAME);
  EXPECT_EQ(create("_O0.1.2.3:45", &oid), GDH__NOSUCHOBJ);
  EXPECT_EQ(create("Dyn:Other", &oid, kSpareClass), HASH__NOTFOUND);
  // Asks for an identity that is already in use.
  EXPECT_EQ(gdh_CreateObject("Dyn:Other", kDrive, 0, &oid, object, 0, orv_cNOid), HASH__DUPLICATE);
  EXPECT_EQ(create("Dyn:Other", &oid, kDrive, 0xffffffff), POOL__TOOBIG);
  EXPECT_EQ(oid, kMissing);

  EXPECT_EQ(gdh_DeleteObject(orv_cNOid), GDH__NOSUCHOBJ);
  EXPECT_EQ(gdh_DeleteObject(drive.oid()), GDH__BADOBJTYPE);
  EXPECT_EQ(gdh_MoveObject(orv_cNOid, object), GDH__NOSUCHOBJ);
  // Index 0 stands for the volume itself.
  EXPECT_EQ(gdh_MoveObject({0, kDynamic}, object), GDH__NOTMOVABLE);
  EXPECT_EQ(gdh_MoveObject(object, line), GDH__SAMEVOLUME);
  EXPECT_EQ(gdh_RenameObject(object, "Two-Segments"), GDH__BADNAME);
  EXPECT_EQ(gdh_RenameObject(object, "Object2.Speed"), GDH__BADNAME);
  EXPECT_EQ(gdh_RenameObject(object, "_O0.1.2.3:45"), GDH__BADNAME);
  EXPECT_EQ(gdh_RenameObject(drive.oid(), "Static"), GDH__STATICVOL);
  EXPECT_EQ(name_of(object), "Object");
}

TEST_F(Lifecycle, DynamicMountsTakeHoldOnceTheirObjectExists) {
  plant.add_dynamic_mount("Late", "Dyn:Late");
  load();
  created("Dyn:OutsideTheRootVolume", orv_eClass_MountDynObject);

  orv_tOid found;
  // The same status is expected before and after the object exists, so only looking up the name
  // tells whether the mount has taken hold.
  EXPECT_EQ(gdh_MountDynClients(), GDH__NO_TYPE);
  EXPECT_EQ(gdh_NameToObjid("Late", &found), GDH__NODYNLOCOBJ);

  const orv_tOid late = created("Dyn:Late");
  EXPECT_EQ(gdh_MountDynClients(), GDH__NO_TYPE);
  EXPECT_TRUE(ok(gdh_NameToObjid("Late", &found)));
  EXPECT_EQ(found, late);
}

}  // namespace
}  // namespace test
