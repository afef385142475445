/*
 * Checks the copies that this node keeps of objects on other nodes: how they are fetched, queued,
 * freed and kept in step with their owner. A test adds objects to the peer Mill, connects it and
 * looks them up in a client, which sends a request if there is no copy to use. The outcome is seen
 * in the status, in the queue that holds a copy, in the tree as walked from here and in the number
 * of requests sent. The database is shared, so the tests hold its lock while they handle copies
 * directly.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "base/text.h"
#include "remote/cvol.h"
#include "remote/cvolc.h"
#include "remote/cvolcm.h"
#include "remote/sanc.h"
#include "tests/support/heap_shortage.h"
#include "tests/support/network_test.h"

namespace {

using namespace orv;
using remote::cached_copy;
using standin::Exchange;
using standin::NetMessage;
using test::in_client;

class Cache : public test::NetworkTest {
 protected:
  orv_tOid add(const std::string& name) { return mill.add<orv_sPlantHier>(name).oid(); }

  static orv_tStatus look_up(const std::string& name) {
    return in_client([&] {
      orv_tOid oid;
      return gdh_NameToObjid(name.c_str(), &oid);
    });
  }

  /// In a client, with the lock held. Brings no siblings along.
  static gdb_sObject* fetch(orv_tOid oid, orv_tStatus* sts = nullptr) {
    return vol_OidToObject(sts, oid, gdb_mLo_allKinds, vol_mTrans_none, cvol_eHint_none);
  }

  // An object without a copy counts as free, so a test can expect cacheFree for one that has been
  // dropped.
  static gdb_mCo queue_of(orv_tOid oid) {
    const gdb_sObject* copy = cached_copy(oid);
    return copy != nullptr ? copy->u.c.flags & gdb_mCo_inTouchList : gdb_mCo_cacheFree;
  }

  /// The tree below `parent` as this node finds it, with each ring checked both ways: "A(B()C())D()".
  static std::string seen_tree(orv_tOid parent) {
    std::string text;
    orv_tOid child{};
    orv_tOid previous{};
    for (gdh_GetChild(parent, &child); child != orv_cNOid;) {
      orv_tOid next;
      orv_tOid before;
      // A failure here means that there is no further sibling, and it ends the walk. Going back
      // from a child must lead to the one walked just before it, or to none from the first.
      if (failed(gdh_GetNextSibling(child, &next))) next = orv_cNOid;
      if (failed(gdh_GetPreviousSibling(child, &before))) before = orv_cNOid;
      EXPECT_EQ(before, previous);

      orv_tObjName name = "?";
      gdh_ObjidToName(child, name, sizeof name, cdh_mName_object);
      text += name + ("(" + seen_tree(child) + ")");
      previous = std::exchange(child, next);
    }
    return text;
  }

  static void expect_tree(orv_tOid parent, const std::string& expected) {
    in_client([&] { EXPECT_EQ(seen_tree(parent), expected); });
  }

  /// The status of a fetch, which gives the object exactly if that is a success.
  static orv_tStatus try_fetch(orv_tOid oid) {
    return in_client([&] {
      const db::ScopeLock lock;
      orv_tStatus sts;
      const gdb_sObject* object = fetch(oid, &sts);
      EXPECT_EQ(object != nullptr, ok(sts));
      return sts;
    });
  }

  // Writes the peer's own tree in the notation of seen_tree, so that the two can be compared.
  std::string true_tree(orv_tOid parent) {
    std::string text;
    for (const orv_tOix oix : peer->tree.children(parent))
      text += peer->tree.find({oix, kMill})->name + "(" + true_tree({oix, kMill}) + ")";
    return text;
  }
};

TEST_F(Cache, ANameIsFetchedWithItsNeighboursAndThenFoundHere) {
  add("A");
  add("A-b");
  const orv_tOid wanted = add("A-b-Cd");
  add("A-b-Next");
  connect();
  ASSERT_TRUE(ok(look_up("Mill:A")));

  in_client([&] {
    orv_tOid found;
    ASSERT_TRUE(ok(gdh_NameToObjid("Mill:A-b-cd", &found)));
    EXPECT_EQ(found, wanted);
  });
  EXPECT_TRUE(ok(look_up("Mill:A-b-Next")));

  // Two requests serve three names, because the second brought A-b-Next along with A-b-Cd. A
  // already had a copy, so that request gives only the rest of the path, in capitals, and asks for
  // 44 neighbours on either side.
  const std::vector<Exchange> requests = network->sent(net_eMsg_nameToObject);
  ASSERT_EQ(requests.size(), 2);
  const auto* request = requests[1].request.as<net_sNameToObject>();
  EXPECT_EQ(requests[1].wire.size(), 45);
  EXPECT_STREQ(request->name, "B-CD");
  EXPECT_EQ(std::tuple(request->len, request->lcount, request->rcount), std::tuple(8U, 44U, 44U));

  EXPECT_EQ(look_up("Mill:A-Missing"), GDH__NOSUCHOBJ);
}

TEST_F(Cache, ATreeLargerThanTheCacheIsWalkedWithFewRequests) {
  std::string path = "Top";
  const orv_tOid top = add(path);
  // A level has 500 objects, and the next one lies below its N250. That makes 6 * 500 = 3000
  // objects below Top.
  for (int level = 0; level < 6; ++level) {
    for (int i = 0; i < 500; ++i) add(path + "-N" + std::to_string(i));
    path += "-N250";
  }
  connect({.byte_order = std::endian::big});

  // These are evicted while their alarm levels are wanted.
  for (const orv_tOix oix : peer->tree.children(top)) {
    if (oix % 50 != 0) continue;
    in_client([&] { gdh_GetAlarmInfo({oix, kMill}, nullptr, nullptr, nullptr, nullptr, nullptr); });
    // Those whose index is a multiple of 100 also get a report from the peer; the others are still
    // waiting for theirs when the walk begins.
    EXPECT_TRUE(oix % 100 != 0 || network->report_alarm({oix, kMill}, {}));
  }

  expect_tree(top, true_tree(top));
  // The limit is 6000 / 88 = 68 requests for 3000 objects. A request must thus bring more than 44
  // of them on average, half of the 88 neighbours it may ask for.
  EXPECT_LT(count_sent(net_eMsg_oidToObject), 2 * 3000 / 88);
}

TEST_F(Cache, RecordsMoveDownTheChainUnlessLocked) {
  std::vector<orv_tOid> objects;
  for (int i = 0; i < 403; ++i) objects.push_back(add("N" + std::to_string(i)));
  connect();
  in_client([&] {
    const db::ScopeLock lock;

    cvolc_LockObject(nullptr, fetch(objects[0]));
    fetch(objects[402]);
    for (int i = 0; i < 402; ++i) cvolc_TouchObject(fetch(objects[i]));
    // The locked N0 stays out of the chain. Of N1 to N401, the last 200 touched, N202 to N401, are
    // in cacheVol, the 200 before them in cacheNode, and N1 has moved on to cacheCom. N402 was
    // never touched and is still in cacheNew.
    EXPECT_EQ(queue_of(objects[0]), gdb_mCo_cacheLock);
    EXPECT_EQ(queue_of(objects[1]), gdb_mCo_cacheCom);
    EXPECT_EQ(queue_of(objects[2]), gdb_mCo_cacheNode);
    EXPECT_EQ(queue_of(objects[202]), gdb_mCo_cacheVol);
    EXPECT_EQ(queue_of(objects[402]), gdb_mCo_cacheNew);

    // N0 enters cacheVol as its newest record, and the full queue passes its oldest, N202, on to
    // cacheNode.
    cvolc_UnlockObject(nullptr, cached_copy(objects[0]));
    EXPECT_EQ(queue_of(objects[0]), gdb_mCo_cacheVol);
    EXPECT_EQ(queue_of(objects[202]), gdb_mCo_cacheNode);
  });
}

TEST_F(Cache, TrimmingAndFreeingCanBeTraced) {
  const orv_tOid wanted = add("A");
  connect();
  ASSERT_TRUE(ok(try_fetch(wanted)));
  // The switch is in the shared database, so it also holds for the client started below, whose
  // output is wanted here.
  gdbroot->db->log = net_mLog_cacheTrim;

  test::ChildProcess client = test::start_client([&] {
    const db::ScopeLock lock;
    cvol_QforcedTrim(&gdbroot->db->cacheNew);
    // The volume object has survived the trim, and freeing it moves it to the pending queue.
    cvol_FreeObject(nullptr, db::volume_by_id(nullptr, kMill), cached_copy({0, kMill}), vol_mLink_flush);
  });
  EXPECT_EQ(client.wait(), 0);
  EXPECT_THAT(client.output(),
              testing::HasSubstr("Start forced trim 16, 0 < 2 < 400\nStop forced trim 16, 0 < 1 < 400\n"
                                 "Object: Mill 0.1.1.3:0, moved to cache pending\n"));
}

TEST_F(Cache, AParentWaitsForItsLastChild) {
  const orv_tOid parent = add("P");
  const orv_tOid children[] = {add("P-A"), add("P-B")};
  connect();
  in_client([&] {
    const db::ScopeLock lock;
    for (const orv_tOid child : children) fetch(child);

    for (const orv_tOid oid : {parent, children[0], children[1]}) {
      // Freeing P first only makes it pending, since it has children here. It still waits when P-A
      // has gone, and goes itself together with P-B.
      EXPECT_EQ(queue_of(parent), oid == parent ? gdb_mCo_cacheNew : gdb_mCo_cachePend);
      cvol_FreeObject(nullptr, db::volume_by_id(nullptr, kMill), cached_copy(oid), vol_mLink_flush);
    }
    EXPECT_EQ(queue_of(parent), gdb_mCo_cacheFree);
    EXPECT_EQ(queue_of({0, kMill}), gdb_mCo_cacheNew);
  });
}

TEST_F(Cache, TheLastRecordsAreTakenFromOtherNodesButNeverFromTheNewObjectsParent) {
  standin::Description kiln(0x00010104, "Kiln");
  std::vector<orv_tOid> locked;
  // These stay locked and cannot be evicted. P, the node object of Kiln and the volume objects
  // then use up the rest, as the check of cacheFree confirms.
  for (int i = 0; i < 1996; ++i) locked.push_back(add("N" + std::to_string(i)));
  const orv_tOid parent = add("P");
  const orv_tOid child = add("P-C");
  const orv_tOid grandchild = add("P-C-G");
  const orv_tOid too_deep = add("P-C-G-X");
  connect();
  network->add(kiln);

  in_client([&] {
    const db::ScopeLock lock;
    for (const orv_tOid oid : locked) cvolc_LockObject(nullptr, fetch(oid));
    fetch(parent);
    cvolc_TouchObject(fetch(kiln.node().oid()));
    cvolc_TouchObject(cached_copy({0, kiln.nid()}));
    ASSERT_EQ(gdbroot->db->cacheFree.lc, 0U);

    // This needs two records, for P-C and P-C-G. Both must come from Kiln, although its objects
    // have been touched and P has only been fetched, because P is the parent of a new object and
    // has to stay.
    ASSERT_NE(fetch(grandchild), nullptr);
    EXPECT_EQ(db::parent_of(*cached_copy(child)), cached_copy(parent));
    EXPECT_EQ(cached_copy({0, kiln.nid()}), nullptr);

    orv_tStatus sts;
    // The records left are locked or belong to ancestors of the new object, so there is none to
    // take.
    EXPECT_EQ(fetch(too_deep, &sts), nullptr);
    EXPECT_EQ(sts, GDH__INSVIRMEM);
  });
}

TEST_F(Cache, AFaultyReplyGivesAStatus) {
  const orv_tOid other = add("Other");
  add("A");
  const orv_tOid wanted = add("A-B");
  connect();
  // Other needs a copy here for the case that gives A the name OTHER, where the clash is with this
  // known sibling.
  ASSERT_TRUE(ok(try_fetch(other)));

  // The reply holds the volume object, A and B.
  const struct {
    void (*spoil)(net_sObjectR& reply, net_sGobject* headers);
    orv_tStatus sts;
  } cases[] = {
      {[](auto&, auto* g) { g[1].f.poid.oix = 77; }, GDH__NOSUCHOBJ},
      {[](auto&, auto* g) { g[1].f.poid = orv_cNOid; }, GDH__NOSUCHOBJ},
      {[](auto&, auto* g) { g[1].f.poid = gdbroot->db->nod_oid; }, GDH__NOSUCHOBJ},
      {[](auto&, auto* g) { copy_text(g[1].f.name.orig, "OTHER"); }, GDH__DUPLNAME},
      {[](auto&, auto* g) { g[1].oid = orv_cNOid; }, GDH__REMOTEMOUNT},
      {[](auto& reply, auto*) { reply.count = 2; }, GDH__NOSUCHOBJ},
      {[](auto& reply, auto*) { reply.sts = GDH__BADARG; }, GDH__BADARG},
  };
  for (const auto& c : cases) {
    // The change stays in force for the fetch that follows. With a count of 2, for example, the
    // reply ends before the wanted A-B.
    tamper<net_sObjectR>(net_eMsg_objectR, [&](net_sObjectR& reply, auto&) { c.spoil(reply, reply.g); });
    EXPECT_EQ(try_fetch(wanted), c.sts) << &c - cases;
  }

  tamper<net_sObjectR>(net_eMsg_objectR, [](net_sObjectR& reply, auto&) {
    std::memset(&std::span(reply.g, reply.count).back().f.name, 'x', sizeof(cdh_sObjName));
  });
  ASSERT_TRUE(ok(try_fetch(wanted)));

  const db::ScopeLock lock;
  const gdb_sObject* unterminated = cached_copy(wanted);
  // The last header had its whole name field filled with 'x'. The copy must have kept 31
  // characters and a terminator, and is found by them in capitals.
  EXPECT_EQ(vol_FamilyToObject(nullptr, std::string(31, 'X').c_str(), unterminated->g.f.poid), unterminated);
}

TEST_F(Cache, ANodeThatIsLostDuringAFetchLeavesNothingAndCanComeBackUnderAnotherName) {
  const orv_tOid wanted = add("A");
  connect();
  ASSERT_TRUE(ok(look_up("Mill:")));

  network->intercept([&](Exchange&) { network->disconnect(*peer); });
  EXPECT_EQ(look_up("Mill:A"), GDH__CONNLOST);
  EXPECT_TRUE(failed(gdh_CheckLocalObject(wanted)));
  // Every record is free again, including what the lookup of the volume had brought here.
  EXPECT_EQ(gdbroot->db->cacheFree.lc, gdbroot->db->cacheFree.lc_max);

  // This has to go first, or the next exchange would disconnect the peer again.
  network->intercept({});
  network->connect(*peer, "Sawmill");
  EXPECT_TRUE(ok(look_up("Sawmill:A")));
  EXPECT_EQ(look_up("Mill:A"), HASH__NOTFOUND);
}

TEST_F(Cache, AVolumeTakesOverANameButNotAnotherNodesVolume) {
  standin::Description kiln(0x00010104, "Kiln");
  connect();
  standin::Peer& second = network->add(kiln);
  network->disconnect(second);
  // The first peer still uses this name, so Kiln's volume cannot have it yet; the clash is logged
  // with the volume's identity in hexadecimal.
  network->connect(second, "Mill");
  EXPECT_TRUE(log.contains("Volume name allready exist: Mill, vid: 10104"));

  network->disconnect(*peer);
  // The first peer gives up the name Mill by coming back under another one, and Kiln's volume can
  // then be found by the name it bears.
  network->connect(*peer, "Sawmill");
  const db::ScopeLock lock;
  gdb_sVolume* volume = db::volume_by_id(nullptr, kiln.nid());
  EXPECT_EQ(db::volume_by_name(nullptr, volume->g.name), volume);

  orv_tStatus sts;
  // Claims Kiln's volume for the node Mill. The refusal must leave the owner as it was. The log
  // writes the identity 0x00010104 byte by byte, as 0.1.1.4.
  const net_sGvolume claim{.vid = kiln.nid(), .nid = kMill};
  EXPECT_EQ(cvolcm_ConnectVolume(&sts, volume, &claim, db::node_by_id(nullptr, kMill)), nullptr);
  EXPECT_EQ(sts, GDB__DUPLADD);
  EXPECT_EQ(volume->g.nid, kiln.nid());
  EXPECT_TRUE(log.contains("Volume Mill (_V0.1.1.4) is loaded from another node."));
}

TEST_F(Cache, ANodeOfAnIdentityThatIsTakenIsNotConnected) {
  add("A");
  connect();
  standin::Description twin(plant.nid(), "Twin");
  standin::Description sawmill(kMill, "Sawmill");
  const std::pair<standin::Description*, std::string> cases[] = {
      {&twin, "Twin: node 0.1.1.2 is Plant already"},
      {&sawmill, "Sawmill: node 0.1.1.3 is Mill already"},
  };
  for (const auto& [other, refusal] : cases) {
    try {
      network->add(*other);
      ADD_FAILURE() << other->name() << " was connected";
    } catch (const standin::DescriptionError& error) {
      EXPECT_EQ(error.what(), refusal);
    }
  }
  EXPECT_TRUE(ok(look_up("Mill:A")));
}

TEST_F(Cache, OnlyANodeWhoseVolumeIsMountedIsAskedForItsObjects) {
  connect();
  network->disconnect(*peer);

  const std::pair<orv_tNid, orv_tStatus> cases[] = {{0x00070707, GDH__NOSUCHNODE}, {kMill, GDH__NOTMOUNTED}};
  for (const auto& [nid, expected] : cases) {
    orv_tStatus sts;
    cvolc_ClassList(&sts, nid, 1, &orv_eClass_Node, 0, nullptr, nullptr);
    EXPECT_EQ(sts, expected);
    // The call was made without the lock, and must not leave it held when it fails early.
    EXPECT_FALSE(gdb_LockOwned());
  }
}

TEST_F(Cache, ASubtreeIsFreedWholeEvenWhenTheHeapIsShort) {
  const orv_tOid top = add("Top");
  const orv_tOid below[] = {add("Top-A"), add("Top-B"), add("Top-B-Leaf"), add("Top-B-Leaf-Deep")};
  const orv_tOid held = add("Top-C");
  connect();

  for (const bool is_short : {false, true}) {
    expect_tree(top, "A()B(Leaf(Deep()))C()");
    in_client([&] {
      const db::ScopeLock lock;
      const remote::ObjectHold hold(cached_copy(held));
      // Declared after the lock and the hold, so it ends before them and the heap is available
      // again when they are released.
      std::optional<test::HeapShortage> shortage;
      if (is_short) shortage.emplace();
      remote::free_subtree(*cached_copy(top));
      // Shows that the second round did meet a failing allocation and did not pass for lack of
      // one.
      EXPECT_EQ(shortage && shortage->has_struck(), is_short);

      for (const orv_tOid oid : below) EXPECT_EQ(queue_of(oid), gdb_mCo_cacheFree) << is_short;
      // The hold keeps Top-C, and a child that stays keeps its parent Top.
      EXPECT_EQ(queue_of(held), gdb_mCo_cachePend) << is_short;
      EXPECT_EQ(queue_of(top), gdb_mCo_cachePend) << is_short;
    });
  }
}

// Each allocation of a fetch fails in turn, by identity and by name: the fetch gives a status, and the next one finds
// the object.
TEST_F(Cache, AFetchOnAShortHeapGivesAStatus) {
  struct Outcome {
    bool found;
    orv_tStatus sts;
    bool struck;
  };
  const orv_tOid tank = add("Tank");
  add("Tank-Pump");
  connect();

  const std::function<gdb_sObject*(orv_tStatus*)> fetches[] = {
      [&](orv_tStatus* sts) { return fetch(tank, sts); },
      [](orv_tStatus* sts) {
        cdh_sParseName name;
        cdh_ParseName(nullptr, &name, orv_cNOid, "Mill:Tank-Pump", 0);
        return vol_NameToObject(sts, &name, gdb_mLo_allKinds, vol_mTrans_all);
      },
  };
  for (const auto& fetch_one : fetches) {
    int shortages = 0;
    // `allocations` is how many succeed before one fails, so the failure comes one step later in
    // each round, until a fetch gets by without meeting it.
    for (long allocations = 0;; ++allocations) {
      const Outcome outcome = in_client([&] {
        const db::ScopeLock lock;
        // Starts as a success, so the failure expected below must have been set by the fetch.
        orv_tStatus sts = GDH__SUCCESS;
        const test::HeapShortage shortage(allocations);
        const bool found = fetch_one(&sts) != nullptr;
        return Outcome{found, sts, shortage.has_struck()};
      });
      if (!outcome.struck) {
        EXPECT_TRUE(outcome.found);
        break;
      }
      EXPECT_FALSE(outcome.found) << allocations;
      EXPECT_EQ(outcome.sts, GDH__INSVIRMEM) << allocations;
      ++shortages;
    }
    // Without this check, a fetch that never allocates would pass although nothing had been tried.
    EXPECT_GT(shortages, 0);
  }
}

TEST_F(Cache, NoticesKeepTheCopiesTrueWithoutFetchingAgain) {
  const orv_tOid top = add("Top");
  const orv_tOid a = add("Top-A");
  const orv_tOid b = add("Top-B");
  const orv_tOid leaf = add("Top-B-Leaf");
  add("Top-B-Leaf-Deep");
  const orv_tOid c = add("Top-C");
  connect();
  standin::PeerTree& tree = peer->tree;
  expect_tree(top, "A()B(Leaf(Deep()))C()");

  const std::size_t requests = count_sent(net_eMsg_oidToObject);
  // A call on the tree changes the peer and returns the notice; this node learns of the change
  // only through `apply`. A call without `apply` is therefore a notice that was missed.
  network->apply(tree.rename(a, "First"));
  network->apply(tree.remove(c));
  expect_tree(top, "First()B(Leaf(Deep()))");
  EXPECT_TRUE(ok(look_up("Mill:Top-first")));
  // `requests` counts only those by identity, so this also demands that none has been sent by
  // name.
  EXPECT_EQ(count_sent(net_eMsg_oidToObject) + count_sent(net_eMsg_nameToObject), requests);

  // The path still gives the parent its old name A, but the new object must show up below First.
  network->apply(tree.create(add("Top-A-Only")));
  network->apply(tree.create(add("Top-D")));
  expect_tree(top, "First(Only())B(Leaf(Deep()))D()");

  network->apply(tree.move(leaf, a));
  expect_tree(top, "First(Only()Leaf(Deep()))B()D()");

  // The lookup fetches the object before its notice arrives, and the notice must not enter it a
  // second time.
  const NetMessage overtaken = tree.create(add("Top-B-Late"));
  ASSERT_TRUE(ok(look_up("Mill:Top-B-Late")));
  network->apply(overtaken);
  expect_tree(b, "Late()");
}

TEST_F(Cache, ACopyThatHasMissedANoticeIsDropped) {
  const orv_tOid a = add("A");
  const orv_tOid b = add("B");
  const orv_tOid moved = add("A-Moved");
  const orv_tOid deleted = add("A-Deleted");
  const orv_tOid below = add("A-Deleted-Below");
  connect();
  standin::PeerTree& tree = peer->tree;
  expect_tree({0, kMill}, true_tree({0, kMill}));
  {
    const db::ScopeLock lock;
    // Even a lock on an object further down must not keep it here when its parent is dropped.
    cvolc_LockObject(nullptr, cached_copy(below));
  }

  // This notice is never applied, so the copy still has A as its parent when the rename arrives
  // from below B. The lookup must find the object in its new place all the same.
  tree.move(moved, b);
  network->apply(tree.rename(moved, "Renamed"));
  EXPECT_TRUE(ok(look_up("Mill:B-Renamed")));

  tree.move(deleted, b);
  network->apply(tree.remove(deleted));
  EXPECT_TRUE(failed(gdh_CheckLocalObject(below)));

  // The copy of B still bears the name that A now takes, and the name has to lead to A.
  tree.rename(b, "Elsewhere");
  network->apply(tree.rename(a, "B"));
  in_client([&] {
    orv_tOid found;
    ASSERT_TRUE(ok(gdh_NameToObjid("Mill:B", &found)));
    EXPECT_EQ(found, a);
  });

  // A notice from a peer that deletes this node's own object must have no effect.
  const orv_tOid own = plant.node().oid();
  network->apply(NetMessage::of(net_eMsg_deleteObject, net_sDeleteObject{.notify = {.oid = own}, .par = {.oid = own}}));
  EXPECT_TRUE(ok(look_up("Node-Security")));
}

TEST_F(Cache, AlarmLevelsAreAskedForOnceAndForgottenWithTheCopy) {
  const orv_tOid mounted = add("Mounted");
  plant.add_mount("Here", mounted);
  connect();
  in_client([&] {
    const db::ScopeLock lock;
    gdb_sNode& owner = *db::node_by_id(nullptr, kMill);
    gdb_sObject* copy = fetch(mounted);

    // What the handler does for the mount servers of a node that comes up.
    vol_LinkObject(nullptr, db::volume_of(*copy), copy, vol_mLink_loMountServer);
    gdb_sMountServer& server = *db::mount_server_by_id(nullptr, mounted);
    // A link can be in one queue at a time, so the server has to leave its queue before it enters
    // the one of the node.
    pool_Qremove(nullptr, gdbroot->pool, &server.nodms_ll);
    pool_QinsertPred(nullptr, gdbroot->pool, &server.nodms_ll, &owner.nodms_lh);

    sanc_SubscribeMountServers(nullptr, &owner);
    const orv_tRefId identity = copy->u.c.sanid;
    // Subscribing again while the first request still waits must not queue the object twice; it
    // only sets sanexp back to 0.
    copy->u.c.sanexp = 3;
    EXPECT_TRUE(sanc_Subscribe(nullptr, copy));
    EXPECT_EQ(std::tuple(owner.sancAdd_lc, copy->u.c.sanexp), std::tuple(1U, 0U));

    remote::forget_alarm_request(*copy);
    // Puts the copy into the removal queue by hand; link, flag and count have to agree.
    // Subscribing then takes it out again and makes it active under the identity it had before.
    pool_QinsertPred(nullptr, gdbroot->pool, &copy->u.c.sanc_ll, &owner.sancRem_lh);
    copy->u.c.flags |= gdb_mCo_sancRem;
    owner.sancRem_lc = 1;
    EXPECT_TRUE(sanc_Subscribe(nullptr, copy));
    EXPECT_EQ(std::tuple(owner.sancAct_lc, owner.sancRem_lc, copy->u.c.sanid), std::tuple(1U, 0U, identity));

    orv_tStatus sts;
    EXPECT_FALSE(sanc_Subscribe(&sts, db::object_by_id(nullptr, plant.node().oid())));
    EXPECT_EQ(sts, SAN__NATIVE);

    // Flushing the node's volumes ends the subscription and clears the server's reference to the
    // copy, but the object can be fetched again.
    cvolcm_ExternVolumeFlush(&owner);
    EXPECT_EQ(owner.sancAct_lc, 0U);
    EXPECT_EQ(server.msor, pool_cNRef);
    EXPECT_NE(fetch(mounted), nullptr);
  });
}

TEST_F(Cache, AChangeHereIsToldToEachActiveNodeAndToTheLocalQueue) {
  standin::Description inactive(0x00010104, "Kiln");
  standin::Description unreachable(0x00010105, "Yard");
  plant.add_volume("Dyn", 0x00010203, orv_eClass_DynamicVolume);
  connect({.byte_order = std::endian::big});
  network->disconnect(network->add(inactive));
  network->add(unreachable);
  // Yard stays connected, so a notice to it is tried and the failure logged. Kiln has been
  // disconnected, and no line about it may appear.
  node->messages().set_link(unreachable.nid(), 0);
  const qcom_sQid& listener = node->messages().queue();
  ASSERT_TRUE(qcom_Bind(nullptr, &listener, &qcom_cQnacp));

  const orv_tOid oid = in_client([] {
    const test::LogCapture own_log;
    orv_tOid created{};
    EXPECT_TRUE(ok(gdh_CreateObject("Dyn:New", orv_eClass_PlantHier, 0, &created, orv_cNOid, 0, orv_cNOid)));
    EXPECT_THAT(own_log.lines(),
                testing::ElementsAre(testing::MatchesRegex("W Notify: error .* subtype Notify to node Yard")));
    return created;
  });

  const std::vector<Exchange> notices = network->sent(net_eMsg_createObject);
  ASSERT_EQ(notices.size(), 1);
  EXPECT_EQ(notices[0].nid, kMill);
  EXPECT_EQ(notices[0].request.as<net_sCreateObject>()->par.soid, oid);

  std::vector<std::uint8_t> copy(200);
  qcom_sGet get{.maxSize = 200, .data = copy.data()};
  // The notice was queued before gdh_CreateObject returned, so there is no need to wait for it.
  ASSERT_NE(qcom_Get(nullptr, &listener, &get, qcom_cTmoNone), nullptr);
  copy.resize(get.size);
  EXPECT_EQ(copy, notices[0].request.bytes);

  // Without a nethandler the deletion still succeeds, but neither a node nor the local queue is
  // told of it.
  gdbroot->db->nethandler = {};
  ASSERT_TRUE(ok(gdh_DeleteObject(oid)));
  EXPECT_EQ(count_sent(net_eMsg_deleteObject), 0);
  EXPECT_EQ(qcom_Get(nullptr, &listener, nullptr, qcom_cTmoNone), nullptr);
}

}  // namespace
