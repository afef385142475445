#include <array>
#include <atomic>
#include <cstdlib>
#include <future>

#include <gmock/gmock.h>

#include "db/gdb.h"
#include "tests/support/tank_test.h"
#include "tests/support/wait.h"

namespace {

using namespace orv;
using namespace test;
using standin::Exchange;
using testing::ElementsAre;

/// The mill has "Tank", in the same version as this node, and "Level".
class OtherNode : public TankTest {
 protected:
  OtherNode() {
    define_tank<Tank>(plant.classes);
    tank = add_tank<Tank>();
    level = mill.add<orv_sClass_Av>("Level");
  }

  // ActualValue is a pointer attribute, so the number is reached through it, directly in the
  // peer's memory and without a message.
  float& level_value() { return peer->value_behind<float>(level.part(level->ActualValue)); }

  standin::Object<Tank> tank;
  standin::Object<orv_sClass_Av> level;
};

TEST_F(OtherNode, AnApplicationReadsWritesAndFollowsASignalThroughAMount) {
  plant.add_mount("Here", level.oid());
  // On a little-endian host the peer then differs in byte order, and 2.5 and 4.0 come through only
  // if they are converted on the way.
  connect({.byte_order = std::endian::big});
  level_value() = 2.5F;

  ChildProcess application = start_client([] {
    EXPECT_EQ(get<float>("Here.ActualValue"), 2.5F);
    set("Here.ActualValue", 4.0F);

    float* value;
    ASSERT_TRUE(ok(gdh_RefObjectInfo("Here.ActualValue", reinterpret_cast<void**>(&value), nullptr, sizeof *value)));
    EXPECT_TRUE(eventually([&] { return std::atomic_ref(*value).load() == 4.0F; }));
    gdh_UnrefObjectInfoAll();
  });
  // Publishing before the subscription has reached the peer would send the value to no one, and
  // the client, which runs beside the test for this reason, would wait in vain.
  ASSERT_TRUE(eventually([&] { return count_sent(net_eMsg_subAdd) > 0; })) << application.output();
  network->publish();
  EXPECT_EQ(application.wait(), 0) << application.output();
}

TEST_F(OtherNode, AReferenceToAMountObjectIsSentAsOneToItsServer) {
  const orv_tOid mount = plant.add_mount("Here", tank.oid());
  connect();
  orv_sAttrRef value = aref("Mill:Tank.Probes[1].Value");
  // The reference keeps its type and offset from the Tank but now names the mount object, so the
  // call has to find the mounted object before it can tell who owns it.
  value.Objid = mount;

  const float written = 8.5F;
  EXPECT_TRUE(ok(in_client([&] { return gdh_SetObjectInfoAttrref(&value, &written, sizeof written); })));
  EXPECT_EQ(tank->Probes[1].Value, written);

  in_client([&] {
    const orv_sAttrRef whole = cdh_ObjidToAref(mount);
    Tank body{};
    EXPECT_TRUE(ok(gdh_GetObjectInfoAttrref(&whole, &body, sizeof body)));
    EXPECT_EQ(body.Probes[1].Value, written);
  });
  EXPECT_EQ(network->sent(net_eMsg_getObjectInfo).at(0).request.as<net_sGetObjectInfo>()->aref.Flags,
            orv_mAttrRef_Object);
}

TEST_F(OtherNode, WhileAReplyIsAwaitedOtherThreadsWaitAndOtherProcessesDoNot) {
  // The two processes take turns by trace switches that nothing here heeds.
  constexpr net_mLog kConnected = net_mLog_id;
  constexpr net_mLog kReplyHeld = net_mLog_tmon;
  const auto turn = [] { return std::atomic_ref(gdbroot->db->log); };

  // Before the network's thread exists: the thread sanitizer allows no threads in the child of a threaded process.
  start(true);
  ChildProcess client = start_client([&] {
    ASSERT_TRUE(eventually([&] { return turn() == kConnected; }));
    auto asking = std::async(std::launch::async, get<float>, "Mill:Tank.Value");
    ASSERT_TRUE(eventually([&] { return turn() == kReplyHeld; }));

    // Node.Description is local and needs no reply, so this thread can only be waiting for the
    // other one in its process. It gets its turn once that one has its answer.
    auto other_thread = std::async(std::launch::async, read, "Node.Description");
    EXPECT_EQ(other_thread.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    turn() = kConnected;
    EXPECT_EQ(asking.get(), 1.5F);
    EXPECT_TRUE(ok(other_thread.get()));
  });

  connect();
  // This runs in the test's process while the reply is held back. Its own lookup succeeds, which
  // shows that the waiting client does not keep the database locked.
  tamper<net_sGetObjectInfoR>(net_eMsg_getObjectInfoR, [&](auto&, auto&) {
    orv_tOid own;
    EXPECT_TRUE(ok(gdh_NameToObjid("Node", &own)));
    turn() = kReplyHeld;
    EXPECT_TRUE(eventually([&] { return turn() == kConnected; }));
  });
  // The client may ask only now: the connection and the hold on the reply have to be in place
  // first.
  turn() = kConnected;
  EXPECT_EQ(client.wait(), 0) << client.output();
}

TEST_F(OtherNode, TheOwnerDecidesOnAWriteAndOnlyOneThatItTakesIsLogged) {
  // Static because the log function has no captures through which to reach a local. Each client
  // counts in its own copy, which is why the second one expects 0 after the first has counted 1.
  static int logged = 0;
  connect();
  gdh_RegisterLogFunction([](const char*, const void*, unsigned) { ++logged; });
  const orv_tTime time{12, 34};
  in_client([&] {
    EXPECT_TRUE(ok(gdh_SetObjectInfoTime("Mill:Tank.Built.Made", &time)));
    EXPECT_EQ(logged, 1);
  });
  EXPECT_EQ(tank->Built.Made, time);

  // The owner's answer is replaced by a refusal, which the client must return without calling the
  // log function.
  tamper<net_sSetObjectInfoR>(net_eMsg_setObjectInfoR, [](auto& reply, auto&) { reply.sts = GDH__READONLY; });
  in_client([] {
    EXPECT_EQ(gdh_SetObjectInfoStr("Mill:Tank.Label", "Oil", 4), GDH__READONLY);
    EXPECT_EQ(logged, 0);
  });
}

TEST_F(OtherNode, ItsObjectsHaveNamesAndOwnersButNoAddresses) {
  const orv_tOid inner = mill.add<orv_sPlantHier>("Tank-Inner").oid();
  connect();

  in_client([&] {
    orv_tFullName name;
    orv_tOid parent;
    orv_tNid owner;
    orv_tBoolean is_local = true;
    EXPECT_TRUE(failed(gdh_CheckLocalObject(inner)));
    ASSERT_TRUE(ok(gdh_ObjidToName(inner, name, sizeof name, access::kFullName)));
    ASSERT_TRUE(ok(gdh_GetParent(inner, &parent)));
    ASSERT_TRUE(ok(gdh_GetObjectNodeIndex(inner, &owner)));
    ASSERT_TRUE(ok(gdh_GetObjectLocation(inner, &is_local)));
    EXPECT_EQ(std::tuple(std::string(name), parent, owner, is_local),
              std::tuple("Mill:Tank-Inner", tank.oid(), kMill, 0U));

    // Starts out non-null so that the reset by gdh_NameToPointer is seen.
    void* address = &address;
    const orv_sAttrRef value = aref("Mill:Tank.Value");
    EXPECT_EQ(gdh_NameToPointer("Mill:Tank", &address), GDH__REMOTE);
    EXPECT_EQ(address, nullptr);
    // These calls need an object of this node; that its name, parent and owner can be found from
    // here is not enough.
    for (const orv_tStatus sts : {gdh_ObjidToPointer(inner, &address), gdh_AttrRefToPointer(&value, &address),
                                  gdh_DLRefObjectInfoAttrref(&value, &address, nullptr), gdh_SetAlarmLevel(inner, 1),
                                  gdh_SetObjectReadOnly(inner), gdh_DeleteObject(inner), gdh_RenameObject(inner, "New"),
                                  gdh_MoveObject(inner, level.oid())})
      EXPECT_TRUE(failed(sts)) << std::hex << sts;
  });
}

TEST_F(OtherNode, AnAliasThatStandsForItselfEndsTheLookup) {
  const orv_tOid alias = mill.add_alias("Twin", tank.oid());
  connect();
  // An alias that is its own server has no end to follow, so the lookup must stop with an error
  // instead of going round.
  peer->tree.find(alias)->server = alias;

  in_client([&] {
    orv_tCid cid;
    gdh_GetObjectClass(alias, &cid);
    EXPECT_TRUE(failed(read("Mill:Twin-Child")));
  });
}

TEST_F(OtherNode, AListIsLinkedHereAndSubscribedThere) {
  auto own = plant.add<Tank>("Tank");
  connect();
  level_value() = 2.5F;

  // One local signal and two remote ones. The remote entry of size 0 makes the whole list fail,
  // and it must do so before a subscription is sent for the valid one.
  gdh_sObjRef refs[] = {{"Tank.Value"}, {"Mill:Level.ActualValue", nullptr, 4}, {"Mill:Tank.Limits", nullptr, 0}};
  EXPECT_EQ(in_client([&] { return gdh_RefObjectInfoList(3, refs, nullptr); }), GDH__BADARG);
  EXPECT_EQ(count_sent(net_eMsg_subAdd), 0);

  refs[2].bufsize = 8;
  const auto ids = in_client([&] {
    std::array<orv_tRefId, 3> given{};
    // The local entry gets a direct pointer, so the write shows in own at once, without publish().
    EXPECT_TRUE(ok(gdh_RefObjectInfoList(3, refs, given.data())));
    *static_cast<float*>(refs[0].adrs) = 9.5F;
    return given;
  });
  EXPECT_EQ(own->Super.Value, 9.5F);

  void* buffers[3] = {};
  for (const int i : {1, 2}) ASSERT_TRUE(ok(gdh_SubAssociateBuffer(ids[i], &buffers[i], refs[i].bufsize)));

  float value;
  // No value has come yet, which counts as old. The same status returns after the time-out below,
  // although data had arrived by then.
  EXPECT_EQ(gdh_SubData(ids[1], &value, sizeof value), GDH__SUBOLD);
  network->publish();
  EXPECT_EQ(*static_cast<float*>(buffers[1]), 2.5F);
  EXPECT_THAT(std::span(static_cast<orv_tInt32*>(buffers[2]), 2), ElementsAre(-100, -200));

  orv_tBoolean old = true;
  EXPECT_TRUE(ok(gdh_GetSubscriptionOldness(ids[1], &old, nullptr, nullptr)) && !old);
  network->time_out(*peer);
  EXPECT_EQ(gdh_SubData(ids[1], &value, sizeof value), GDH__SUBOLD);

  // Releasing everything in another process must not touch these subscriptions: the release after
  // it still succeeds, and only once.
  ChildProcess other = start_client([] { gdh_UnrefObjectInfoAll(); });
  EXPECT_EQ(other.wait(), 0);
  EXPECT_TRUE(ok(gdh_UnrefObjectInfo(ids[1])));
  EXPECT_TRUE(failed(gdh_UnrefObjectInfo(ids[1])));
}

TEST_F(OtherNode, AReceivedValueIsReadAtAnyAlignmentUnlessItIsShort) {
  connect();
  const orv_tSubid sid = in_client([] {
    orv_tSubid given{};
    gdh_SubRefObjectInfoName("Mill:Tank.Value", &given);
    return given;
  });
  network->publish();

  // A record lies at an odd address when the value before it in its message is of odd size.
  const auto receive = [&](orv_tUInt32 size) {
    const db::ScopeLock lock;
    // One byte past the start of the allocation gives the odd address, and the 20 bytes written
    // still fit in the 32. The size stands at byte 12 of the record and the float at byte 16.
    const pool_tRef place = pool_RefAlloc(nullptr, gdbroot->pool, 32) + 1;
    ByteWriter({db::record_at<std::uint8_t>(place), 20}, std::endian::native).zeros(12).u32(size).write<float>(3.5F);
    shm::search<sub_sClient>(gdbroot->subc_ht, sid)->subdata = place;
  };

  float value = 0;
  // Three bytes cannot fill a float, so the read fails and value stays 0.
  receive(3);
  EXPECT_EQ(gdh_SubData(sid, &value, sizeof value), GDH__SIZE);
  EXPECT_EQ(value, 0);
  receive(4);
  EXPECT_TRUE(ok(gdh_SubData(sid, &value, sizeof value)));
  EXPECT_EQ(value, 3.5F);
}

TEST_F(OtherNode, AlarmLevelsComeAfterTheFirstCall) {
  connect();
  orv_tUInt32 alarm = 9;
  orv_tUInt32 highest = 9;
  // The nines show that the first call writes zeros, as the peer's levels are not here yet. They
  // come with its report, and the second call then finds them.
  in_client([&] {
    ASSERT_TRUE(ok(gdh_GetAlarmInfo(tank.oid(), &alarm, &highest, nullptr, nullptr, nullptr)));
    EXPECT_EQ(alarm + highest, 0U);
  });

  ASSERT_TRUE(network->report_alarm(tank.oid(), {.a = 2, .maxa = 4, .idx = 1}));
  ASSERT_TRUE(ok(gdh_GetAlarmInfo(tank.oid(), &alarm, &highest, nullptr, nullptr, nullptr)));
  EXPECT_EQ(std::tuple(alarm, highest), std::tuple(2U, 4U));
}

TEST_F(OtherNode, TheGlobalClassListSkipsANodeThatFails) {
  standin::Description kiln(0x00010104, "Kiln");
  kiln.add<orv_sClass_Av>("Heat");
  const orv_tOid own = plant.add<orv_sClass_Av>("Flow").oid();
  connect();
  network->add(kiln);
  // Kiln's reply is turned into an error. Its Heat must then be absent from the list, while the
  // objects of the other nodes are kept and the call as a whole succeeds.
  network->intercept([&](Exchange& exchange) {
    if (exchange.nid == kiln.nid()) exchange.reply->as<net_sClassListR>()->sts = GDH__BADARG;
  });

  in_client([&] {
    orv_sAttrRef* list;
    int count;
    const orv_tCid classes[] = {orv_eClass_Av, kGauge, kStamp};
    ASSERT_TRUE(ok(gdh_GetGlobalClassList(3, classes, 0, &list, &count)));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::tuple(list[0].Objid, list[1].Objid), std::tuple(own, level.oid()));
    std::free(list);
  });
  EXPECT_EQ(network->sent(net_eMsg_classList).at(0).wire.size(), 32);
}

TEST_F(OtherNode, FilesAreSearchedForOnTheNodeThatOwnsTheObject) {
  connect();
  peer->files = {"a.txt", "b.log", "c.txt"};

  in_client([&] {
    orv_tString40* names;
    int count;
    // The directory goes out unexpanded, since its meaning belongs to the node that searches.
    ASSERT_TRUE(ok(gdh_SearchFile(tank.oid(), "$orvp_load", "*.txt", &names, &count)));
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(names[1], "c.txt");
    std::free(names);

    // The request holds 40 characters of the pattern, so the 41st is cut off and the call still
    // succeeds.
    const std::string pattern(41, '?');
    ASSERT_TRUE(ok(gdh_SearchFile(tank.oid(), "", pattern.c_str(), &names, &count)));
    std::free(names);
  });

  const std::vector<Exchange> requests = network->sent(net_eMsg_fileList);
  EXPECT_STREQ(requests.at(0).request.as<net_sFileList>()->dir, "$orvp_load");
  EXPECT_EQ(text_of(requests.at(1).request.as<net_sFileList>()->pattern).size(), 40);
}

TEST_F(OtherNode, ItsObjectCanBeDumpedButNotLoaded) {
  auto own = plant.add<Gauge>("Gauge");
  connect();
  in_client([&] {
    orv_sAttrRef probe = aref("Mill:Tank.Probes[1]");
    ASSERT_TRUE(ok(gdh_FWriteObject(path_of("probe.txt").c_str(), &probe)));

    // A dump names attributes relative to its object, so the text from the remote probe can be
    // read into the local Gauge. Loading into the probe itself is refused.
    EXPECT_TRUE(failed(gdh_FReadObject(path_of("probe.txt").c_str(), &probe)));
    ASSERT_TRUE(ok(gdh_FReadObject(path_of("probe.txt").c_str(), &own.aref())));
  });
  EXPECT_TRUE(is_filled(*own, 3));
}

using OtherNodesClasses = TankTest;

TEST_F(OtherNodesClasses, AreFetchedThroughOneOfItsObjectsOnly) {
  const orv_tOid tank = add_tank<Tank>().oid();
  const orv_tOid own = plant.node().oid();
  connect();

  in_client([&] {
    orv_tCid cid;
    // The last argument decides which node is asked. This node's own object cannot supply the
    // class, but asking for the tank's class brings it here.
    EXPECT_EQ(gdh_GetSuperClass(kTank, &cid, own), GDH__NOSUCHCLASS);
    ASSERT_TRUE(ok(gdh_GetObjectClass(tank, &cid)));
    EXPECT_TRUE(cid == kTank && ok(gdh_ClassNameToId("Tank", nullptr)));

    gdh_sAttrDef* attributes;
    int rows;
    // Even now that the class is known by name, its attributes are not here, and they too have to
    // be asked for through the tank. The list starts with the inherited ones.
    EXPECT_EQ(gdh_GetObjectBodyDef(kTank, &attributes, &rows, own), GDH__NOSUCHCLASS);
    ASSERT_TRUE(ok(gdh_GetObjectBodyDef(kTank, &attributes, &rows, tank)));
    EXPECT_EQ(rows, 4 + 8);
    EXPECT_STREQ(attributes[0].attrName, "Super.Range");
    std::free(attributes);
  });
}

TEST_F(OtherNodesClasses, AreFetchedForTheirSuperclass) {
  const orv_tOid tank = add_tank<Tank>().oid();
  connect();

  in_client([&] {
    orv_tCid super;
    // Nothing has asked for the class before, unlike in the test above; the tank given here is
    // enough to fetch it.
    ASSERT_TRUE(ok(gdh_GetSuperClass(kTank, &super, tank)));
    EXPECT_EQ(super, kGauge);
  });
}

}  // namespace
