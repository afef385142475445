/*
 * Tests subscriptions to values on other nodes, from the client record in shared memory to the
 * orders sent and the data that comes back. Subscribing creates a client, resolves its name or
 * reference, translates it to the peer's class version and sends an order in a batch for the
 * peer's node. A client that cannot be resolved waits on the list of `no_node` until that list is
 * activated again. The tests follow clients between these lists by their nid, status and flags,
 * and compare the list counters with the orders that the simulated network recorded.
 */
#include <array>
#include <iterator>

#include <gmock/gmock.h>

#include "remote/subc.h"
#include "tests/support/heap_shortage.h"
#include "tests/support/tank_test.h"

namespace {

using namespace orv;
using namespace test;
using standin::Exchange;
using testing::ElementsAre;
using testing::Pair;

class Subscriptions : public TankTest {
 protected:
  // The plant defines the class as `Tank` while the mill's object is an `OtherTank`, so offsets,
  // sizes and types must be translated in both directions.
  Subscriptions() {
    define_tank<Tank>(plant.classes);
    tank = add_tank<OtherTank>();
  }

  static orv_tSubid subscribe(const char* name) {
    return in_client([&] {
      orv_tSubid sid;
      standin::check(gdh_SubRefObjectInfoName(name, &sid), name);
      return sid;
    });
  }

  static orv_tSubid subscribe(const orv_sAttrRef& aref) {
    return in_client([&] {
      orv_tSubid sid;
      standin::check(gdh_SubRefObjectInfoAttrref(&aref, &sid), "subscribing");
      return sid;
    });
  }

  // Gives nullptr for an identity that is not in the table. The pointer outlives the lock, and
  // tests keep it to watch one record change while it moves between node lists.
  static sub_sClient* client(orv_tSubid sid) {
    const db::ScopeLock lock;
    return shm::search<sub_sClient>(gdbroot->subc_ht, sid);
  }

  // Takes the list of clients kept under `nid`, where orv_cNNid means those without a node. An
  // `only` other than orv_cNOid limits the call to clients of that object. The lock is held on
  // entry to subc_ActivateList.
  static void activate_again(orv_tNid nid, orv_tOid only = orv_cNOid) {
    in_client([&] {
      const db::ScopeLock lock;
      subc_ActivateList(&db::node_by_id(nullptr, nid)->subc_lh, only);
    });
  }

  template <class Value>
  static Value newest(orv_tSubid sid) {
    Value value{};
    standin::check(gdh_SubData(sid, &value, sizeof value), "gdh_SubData");
    return value;
  }

  /// The node and the number of orders of each message so far.
  std::vector<std::pair<orv_tNid, orv_tUInt32>> batches() {
    std::vector<std::pair<orv_tNid, orv_tUInt32>> found;
    for (const Exchange& sent : network->sent(net_eMsg_subAdd)) {
      found.emplace_back(sent.nid, sent.request.as<net_sSubAdd>()->count);
      // A batch is 16 bytes followed by 40 for each order, so 247 orders make 9896 bytes.
      EXPECT_EQ(sent.wire.size(), 16 + 40 * found.back().second);
    }
    return found;
  }

  standin::Object<OtherTank> tank;
};

TEST_F(Subscriptions, OrdersLeaveInBatchesForEachNode) {
  standin::Description kiln(0x00010104, "Kiln");
  connect();
  network->add(kiln, {.byte_order = std::endian::big});
  const orv_sAttrRef by_reference = aref("Mill:Tank.Limits[1]");

  // Two targets on the kiln and one that does not exist come first. The 500 that follow alternate
  // between a name and a reference, so sids[3] is a name and sids[4] the first reference.
  std::vector<const void*> targets{"Kiln:Node.Description", "Mill:Missing", "Kiln:Node"};
  std::vector<orv_tBoolean> is_reference(targets.size());
  for (int i = 0; i < 500; ++i) {
    targets.push_back(i % 2 == 0 ? static_cast<const void*>("Mill:Tank.Value") : &by_reference);
    is_reference.push_back(i % 2);
  }
  const auto sids = in_client([&] {
    std::array<orv_tSubid, 3 + 500> given{};
    gdh_SubRefObjectInfoList(given.size(), targets.data(), is_reference.data(), given.data());
    return given;
  });

  // The mill's 500 orders split into 247 + 247 + 6, and the kiln's two travel apart from them.
  // That makes 502 subscriptions, while the missing object stays as one client of `no_node`.
  EXPECT_THAT(batches(), ElementsAre(Pair(kMill, 247), Pair(kMill, 247), Pair(kMill, 6), Pair(kiln.nid(), 2)));
  EXPECT_EQ(gdbroot->db->subt_lc, 502U);
  EXPECT_EQ(gdbroot->no_node->subc_lc, 1U);
  EXPECT_EQ(client(sids[1])->sts, GDH__NOSUCHOBJ);

  // Copied, because the span below points into its request.
  const Exchange first = network->sent(net_eMsg_subAdd).front();
  const std::span orders(first.request.as<net_sSubAdd>()->spec, 2);
  EXPECT_EQ(std::tuple(orders[1].sid, orders[1].dt, orders[1].sub_by_name), std::tuple(sids[4], 1000U, 0U));
  // The order carries the offset and element size of the peer's layout, not of the plant's.
  EXPECT_EQ(std::tuple(orders[1].aref.Offset, orders[1].aref.Size), std::tuple(offsetof(OtherTank, Limits[1]), 2U));

  // Clients that are already ordered are not ordered twice, so the four batches stay four.
  activate_again(kMill);
  EXPECT_EQ(batches().size(), 4);
}

TEST_F(Subscriptions, ValuesArriveInThisNodesVersionAndCancellingLeavesNothing) {
  connect({.byte_order = std::endian::big});
  peer->value_behind<double>(tank.part(tank->Cells[1])) = 6.5;
  read("Mill:Tank");
  // Counted after the tank has been read, so that what reading leaves in the pools is not taken
  // for something the subscriptions left.
  const std::size_t records = items_in(gdbroot->pool);
  const std::size_t buffers = items_in(gdbroot->rtdb);

  const orv_tSubid cell = subscribe("Mill:Tank.Cells[1]");
  const orv_tSubid probe = subscribe(aref("Mill:Tank.Probes[1]"));
  const orv_tSubid whole = subscribe(cdh_ObjidToAref(tank.oid()));
  float* buffer;
  ASSERT_TRUE(ok(gdh_SubAssociateBuffer(cell, reinterpret_cast<void**>(&buffer), sizeof *buffer)));

  network->publish();
  // The peer holds the cell as a double and the client receives a float. The associated buffer and
  // gdh_SubData must agree, and 6.5 is exact in both types.
  EXPECT_EQ(std::tuple(*buffer, newest<float>(cell)), std::tuple(6.5F, 6.5F));
  EXPECT_TRUE(is_filled(newest<Gauge>(probe), 3));
  EXPECT_THAT(newest<Tank>(whole).Limits, ElementsAre(-100, -200, -300, 0));

  // A time-out clears the associated buffer to zero, so old data does not pass for current data.
  network->time_out(*peer);
  EXPECT_EQ(std::tuple(*buffer, gdbroot->db->subm_lc), std::tuple(0.0F, 0U));

  network->publish();
  for (const orv_tSubid sid : {cell, probe, whole}) {
    // `client` takes the database lock itself, so the process id is fetched before the lock that
    // subc_CancelUser runs under.
    const pid_t subscriber = client(sid)->subscriber;
    const db::ScopeLock lock;
    subc_CancelUser(subscriber);
  }
  EXPECT_EQ(std::tuple(items_in(gdbroot->pool), items_in(gdbroot->rtdb)), std::tuple(records, buffers));
  EXPECT_EQ(gdbroot->db->subt_lc + gdbroot->db->subm_lc + gdbroot->no_node->subc_lc, 0U);
  EXPECT_EQ(count_sent(net_eMsg_subRemove), 0);
}

TEST_F(Subscriptions, AClientThatCannotBeTranslatedSaysWhyAndOrdersNothing) {
  connect();
  // The peer's class lacks this attribute. The client keeps the reason in its status, has no node
  // and no cached class, and so nothing is ordered for it.
  const sub_sClient* lacking = client(subscribe("Mill:Tank.OnlyHere"));
  EXPECT_EQ(std::tuple(lacking->sts, lacking->nid, lacking->cclass), std::tuple(NDC__NRATTRIBUTE, 0U, pool_cNRef));
  EXPECT_TRUE(failed(client(subscribe("Mill:Tank..."))->sts));
  EXPECT_THAT(batches(), testing::IsEmpty());
}

TEST_F(Subscriptions, AClientFollowsItsObjectWhenActivatedAgain) {
  connect();
  const sub_sClient* later = client(subscribe("Mill:Later.Description"));
  // The object appears on the mill after the client was made. The client does not move by itself;
  // it takes an activation of the list it waits on.
  network->apply(peer->tree.create(mill.add<orv_sPlantHier>("Later").oid()));
  // Limited to the tank, the activation passes over this client, which waits for another object.
  activate_again(orv_cNNid, tank.oid());
  EXPECT_EQ(later->nid, 0U);

  activate_again(orv_cNNid);
  network->publish();
  EXPECT_EQ(std::tuple(later->nid, later->old, later->tmoactive), std::tuple(kMill, 0U, 1U));

  network->disconnect(*peer);
  // With the peer gone, activating the mill's list sends the client back to no node, marks its
  // data old and stops its time-out.
  activate_again(kMill);
  EXPECT_EQ(std::tuple(later->nid, later->old, later->tmoactive), std::tuple(0U, 1U, 0U));
}

TEST_F(Subscriptions, AClientThatIsCancelledWhileItIsResolvedIsSkipped) {
  connect();
  aref("Mill:Tank");
  // Identities come from a counter that is raised before use, so the next one can be told in
  // advance. It will belong to the first name of the list below.
  const orv_tSubid doomed{gdbroot->db->subcid.rix + 1, gdbroot->db->subcid.nid};
  tamper<net_sGetCclassR>(net_eMsg_getCclassR, [&](auto&, auto&) {
    // The lock can be taken here because the subscribing side gives it up while it waits for the
    // class. That gap is where a client can vanish, so it must be looked up again afterwards.
    const db::ScopeLock lock;
    auto* record = shm::search<sub_sClient>(gdbroot->subc_ht, doomed);
    // The reply may be seen when the client is not there, before it is made or after it is
    // cancelled.
    if (record == nullptr) return;

    // subc_CancelList cancels a whole list, so the record is first moved to a new list of its own.
    // The second client stays where it was and is the one order that goes out.
    pool_sQlink* list = pool_Qalloc(nullptr, gdbroot->pool);
    pool_QinsertPred(nullptr, gdbroot->pool, pool_Qremove(nullptr, gdbroot->pool, &record->subc_ll), list);
    subc_CancelList(list);
  });

  const void* const names[] = {"Mill:Tank.Value", "Mill:Tank.Range"};
  const orv_tBoolean is_reference[2] = {};
  in_client([&] { gdh_SubRefObjectInfoList(2, names, is_reference, nullptr); });
  EXPECT_EQ(client(doomed), nullptr);
  EXPECT_THAT(batches(), ElementsAre(Pair(kMill, 1)));
}

TEST_F(Subscriptions, ClientsThatAShortHeapLeavesUnorderedStayCountedOnTheirNode) {
  connect();
  // Walks the chain itself, so that the counter can be checked against the real number of members.
  const auto listed = [](const gdb_sNode& node) {
    const auto clients = shm::members(gdbroot->pool, &node.subc_lh, &sub_sClient::subc_ll);
    return static_cast<std::size_t>(std::ranges::distance(clients.begin(), clients.end()));
  };

  const void* const names[] = {"Mill:Tank.Value", "Mill:Tank.Range"};
  const orv_tBoolean is_reference[2] = {};
  // Each turn lets one more allocation succeed before the heap runs short, so the failure moves
  // through the steps of subscribing. The loop ends with the first turn that needs no more than it
  // is given, after that turn has been checked too.
  for (long allocations = 0;; ++allocations) {
    const bool struck = in_client([&] {
      const HeapShortage shortage(allocations);
      gdh_SubRefObjectInfoList(2, names, is_reference, nullptr);
      return shortage.has_struck();
    });

    // The network takes its own mutex before the database lock, so its record is read first.
    orv_tUInt32 ordered = 0;
    // The record of the network covers all turns so far, as do the node counters.
    for (const auto& [nid, count] : batches()) ordered += count;

    const db::ScopeLock lock;
    const gdb_sNode& mill = *db::node_by_id(nullptr, kMill);
    EXPECT_EQ(mill.subc_lc, ordered) << allocations;
    EXPECT_EQ(listed(mill), mill.subc_lc) << allocations;
    EXPECT_EQ(listed(*gdbroot->no_node), gdbroot->no_node->subc_lc) << allocations;
    // Clients are kept from turn to turn, two for each: 2 after the first, 4 after the second.
    // Whatever fails, a client must be on one of the two lists.
    EXPECT_EQ(mill.subc_lc + gdbroot->no_node->subc_lc, 2 * (allocations + 1)) << allocations;
    if (!struck) break;
  }
}

TEST_F(Subscriptions, AnObjectOfThisNodeKeepsItsChildren) {
  connect();
  const sub_sClient* own = client(subscribe("Node.Description"));
  EXPECT_EQ(own->nid, plant.nid());

  const db::ScopeLock lock;
  // Resolving an object of this node must leave its list of children as it was, with "Security"
  // still first.
  EXPECT_STREQ(db::children_of(*db::object_by_id(nullptr, plant.node().oid())).first()->g.f.name.orig, "Security");
}

TEST_F(Subscriptions, ClientsTakeTheDefaultsAndAnIdentityThatIsFree) {
  connect();
  subc_SetDefaults(250, 700);
  // A dt of -1 leaves the 250 in force. After a tmo of 700 and then 0, a new client has 10000.
  subc_SetDefaults(-1, 0);
  const orv_tSubid first = subscribe("Mill:Stamp");
  EXPECT_EQ(std::tuple(first.rix, client(first)->dt, client(first)->tmo), std::tuple(2U, 250U, 10000U));

  // Sets the counter back from 2 to 1, so the next identity would be 2 again. That one is still in
  // use and must be skipped, which gives 3.
  --gdbroot->db->subcid.rix;
  EXPECT_EQ(subscribe("Mill:Stamp").rix, 3U);
}

}  // namespace
