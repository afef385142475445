/*
 * Runs the request and reply layer between nodes against a simulated peer, and checks both what
 * the caller gets and what went over the wire. A test connects the peer, may tamper with or drop
 * its replies, then sends through `ask` or the net calls and compares the status, the recorded
 * exchanges and the message counters in the mill's node record. Other tests put messages into this
 * process's own queue and take them back with `receive`. Child processes serve where a second
 * asker is needed or where an assertion ends the process.
 */
#include "remote/net_layer.h"

#include <set>

#include <gmock/gmock.h>

#include "db/gdb.h"
#include "messaging/qdb.h"
#include "remote/request.h"
#include "tests/support/bytes.h"
#include "tests/support/network_test.h"

namespace {

using namespace orv;
using standin::Exchange;
using standin::NetMessage;
using test::Bytes;
using test::in_client;
using test::start_client;

class NetLayer : public test::NetworkTest {
 protected:
  /// Asks a node for the mill's volume object, and gives the status.
  static orv_tStatus ask(orv_tNid nid = kMill, net_eMsg subtype = net_eMsg_oidToObject) {
    // The body stays a net_sOidToObject whatever `subtype` says, so a caller can send a body that
    // does not fit its subtype. The result is the status that `send` leaves, which is the peer's
    // own status when a good reply arrives.
    return in_client([&] {
      orv_tStatus sts;
      remote::Request<net_sOidToObject> request(sts, subtype);
      request->oid = {0, kMill};
      request.send<net_sObjectR>(sts, {net_cProcHandler, nid}, net_eMsg_objectR);
      return sts;
    });
  }

  static gdb_sNode& mill_record() {
    // The lock covers the lookup alone. Callers read and write the record after it is released, so
    // they do so while no request of theirs is under way.
    const db::ScopeLock lock;
    return *db::node_by_id(nullptr, kMill);
  }

  /// The next message of this process's queue, or none and the reason.
  static std::pair<orv_tStatus, NetMessage> receive() {
    orv_tStatus sts;
    qcom_sGet get;
    // The bytes are copied into the result, because `data` holds the buffer no longer than this
    // call. Without a message `get` is not read.
    const remote::Reply<std::uint8_t> data(static_cast<std::uint8_t*>(net_Receive(&sts, &get, qcom_cTmoNone)));
    if (data == nullptr) return {sts, {}};
    return {sts, {static_cast<net_eMsg>(get.type.s), {data.get(), data.get() + get.size}}};
  }
};

TEST_F(NetLayer, SpeaksXdrWithANodeOfTheOtherByteOrder) {
  connect({.byte_order = std::endian::big});
  // A request takes the value that rqgen has before it is raised, so these four bytes reappear in
  // order as bytes 4 to 7 of the big-endian request.
  gdbroot->db->rqgen = 0x01020304;
  network->intercept([](Exchange& exchange) {
    // Four zero bytes, the number of the request, the mill's node 0x00010103 and the status
    // 0x12345679, all big-endian. The resize pads with zeros up to `g`, the fixed part of the
    // reply.
    exchange.reply->bytes = {0, 0, 0, 0, 1, 2, 3, 4, 0, 1, 1, 3, 0x12, 0x34, 0x56, 0x79};
    exchange.reply->bytes.resize(offsetof(net_sObjectR, g));
    exchange.reply_is_coded = true;
  });

  EXPECT_EQ(ask(), 0x12345679);
  EXPECT_EQ(network->sent(net_eMsg_oidToObject).at(0).wire,
            (Bytes{0, 0, 0, 0, 1, 2, 3, 4, 0, 1, 1, 2, 0, 0, 0, 0, 0, 1, 1, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mill_record().txmsg[net_eMsg_oidToObject], 1U);
  EXPECT_EQ(mill_record().rxmsg[net_eMsg_objectR], 1U);
}

TEST_F(NetLayer, AFailedRequestGivesItsReasonAndLosesNoBuffer) {
  standin::Description kiln(0x00010104, "Kiln");
  connect();
  network->add(kiln, {.byte_order = std::endian::big});

  EXPECT_EQ(ask(0x00070707), HASH__NOTFOUND);
  EXPECT_EQ(ask(kMill, net_eMsg_), NET__NOSUCHQCOMSUBT);
  // The kiln has the other byte order, so the body must be coded before it leaves, and a
  // net_sOidToObject does not pass as a class list.
  EXPECT_EQ(ask(kiln.nid(), net_eMsg_classList), NET__XDRFAILED);

  tamper<net_sObjectR>(net_eMsg_objectR, [](auto&, NetMessage& reply) { reply.subtype = net_eMsg_fileListR; });
  EXPECT_EQ(ask(), QCOM__WEIRD);

  // The count now claims one element more than the bytes of the reply hold.
  tamper<net_sObjectR>(net_eMsg_objectR, [](auto& reply, auto&) { ++reply.count; });
  EXPECT_EQ(ask(), NET__XDRFAILED);

  // Thirteen bytes end inside the status, which takes bytes 12 to 15 after the header.
  tamper<net_sObjectR>(net_eMsg_objectR, [](auto&, NetMessage& reply) { reply.bytes.resize(13); });
  EXPECT_EQ(ask(), NET__XDRFAILED);
  EXPECT_EQ(ask(kiln.nid()), NET__XDRFAILED);
  // Three requests of this subtype were answered by the mill, each with a spoilt reply. The
  // request counts as sent, but a reply that is refused does not count as received.
  EXPECT_EQ(mill_record().txmsg[net_eMsg_oidToObject], 3U);
  EXPECT_EQ(mill_record().rxmsg[net_eMsg_objectR], 0U);

  network->disconnect(*peer);
  EXPECT_TRUE(failed(ask()));
}

TEST_F(NetLayer, ARequestThatIsNotAnsweredTimesOut) {
  connect();
  network->intercept([](Exchange& exchange) { exchange.reply.reset(); });
  EXPECT_EQ(*remote::reply_time_out, 20000);

  const int brief = 20;
  const Replacement impatient(remote::reply_time_out, brief);
  EXPECT_EQ(ask(), QCOM__TMO);
  // Unlike a request with a spoilt reply, one without a reply is not counted, although it did
  // leave.
  EXPECT_EQ(mill_record().txmsg[net_eMsg_oidToObject], 0U);
}

TEST_F(NetLayer, APeerAnswersNoRequestThatClaimsMoreThanItHolds) {
  connect();
  const int brief = 20;
  const Replacement impatient(remote::reply_time_out, brief);
  const orv_tStatus sts = in_client([] {
    orv_tStatus sts;
    remote::Request<net_sClassList> request(sts, net_eMsg_classList);
    // The count claims 0x10000000 classes in a body that has no room for them. The peer stays
    // silent instead of sending an error, so the asker sees a time-out, while the record shows
    // that the request went out.
    request->cidcnt = 0x10000000;
    request.send<net_sClassListR>(sts, {net_cProcHandler, kMill}, net_eMsg_classListR);
    return sts;
  });
  EXPECT_EQ(sts, QCOM__TMO);
  EXPECT_EQ(count_sent(net_eMsg_classList), 1U);
}

TEST_F(NetLayer, AFailedPutFreesItsBufferOnce) {
  connect();
  qcom_sQid full{};
  // With a quota of one, the first put fills the queue and the second is refused. The third fails
  // for another reason, as its queue does not exist, so both ways out of a failed put are taken.
  const qcom_sQattr room_for_one{qcom_eQtype_private, 1};
  ASSERT_TRUE(qcom_CreateQ(nullptr, &full, &room_for_one, "full"));
  const qcom_sQid missing{9999, 0};

  orv_tStatus sts;
  net_sNodeUp body{};
  EXPECT_TRUE(net_Put(&sts, &full, &body, net_eMsg_nodeUp, 0, sizeof body, 0));
  EXPECT_FALSE(net_Put(&sts, &full, &body, net_eMsg_nodeUp, 0, sizeof body, 0));
  EXPECT_EQ(sts, QDB__QUOTAEXCEEDED);
  EXPECT_FALSE(net_Put(&sts, &missing, &body, net_eMsg_nodeUp, 0, sizeof body, 0));
}

TEST_F(NetLayer, AMessageToNodeZeroTravelsRawWithItsHeaderStamped) {
  connect();
  const qcom_sQid own{gdbroot->my_qid.qix, 0};
  net_sNodeUp body{.hdr = {.msn = 9}, .nid = 0x01020304};
  // The msn of 9 is overwritten with 0. Bytes 8 to 10 hold the low bytes of this node, 2, 1, 1,
  // and the last argument, 5, lands in byte 11. The body's nid follows as 4, 3, 2, 1, in the byte
  // order of the host.
  ASSERT_TRUE(net_Put(nullptr, &own, &body, net_eMsg_nodeUp, 0, sizeof body, 5));
  EXPECT_EQ(receive().second.bytes, (Bytes{0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 1, 5, 4, 3, 2, 1}));

  char text[] = "other";
  // A message that is not of the net type goes through net_Receive untouched: three bytes of text
  // arrive, with no header stamped over them.
  const qcom_sPut foreign{.type = {qcom_eBtype_system, qcom_eStype{99}}, .size = 3, .data = text};
  ASSERT_TRUE(qcom_Put(nullptr, &own, &foreign));
  EXPECT_EQ(receive().second.bytes, (Bytes{'o', 't', 'h'}));
}

TEST_F(NetLayer, VolumesOfVersionSevenTravelAsVolumes) {
  connect({.byte_order = std::endian::big});
  in_client([&] {
    const qcom_sQid handler{net_cProcHandler, kMill};
    qcom_sPut put;
    *static_cast<net_sVolumes7*>(net_Alloc(nullptr, &put, sizeof(net_sVolumes7), net_eMsg_volumes7)) = {
        .count = 1, .g = {{.nid = kMill}}};
    ASSERT_TRUE(net_Send(nullptr, &handler, &put));
  });
  EXPECT_EQ(mill_record().txmsg[net_eMsg_volumes], 1U);

  // The bytes that went out as net_eMsg_volumes are sent back as if the peer had written them.
  // While the mill's record does not say version 7, they are read in the current layout and do not
  // fit.
  const NetMessage echo{net_eMsg_volumes, network->sent(net_eMsg_volumes).at(0).wire};
  network->deliver(*peer, gdbroot->my_qid, echo);
  EXPECT_EQ(receive().first, NET__XDRFAILED);

  // The version in the node record selects the layout. With 7 the same bytes decode, and the
  // subtype turns into net_eMsg_volumes7 on the way in.
  mill_record().netver = 7;
  network->deliver(*peer, gdbroot->my_qid, echo);
  const NetMessage received = receive().second;
  ASSERT_EQ(received.subtype, net_eMsg_volumes7);
  EXPECT_EQ(received.as<net_sVolumes7>()->g[0].nid, kMill);
  // Both deliveries count, the refused one too, and under the subtype used on the wire.
  EXPECT_EQ(mill_record().rxmsg[net_eMsg_volumes], 2U);

  // The subtype net_eMsg_volumes7 exists inside a node alone; on the wire it is unknown.
  network->deliver(*peer, gdbroot->my_qid, {net_eMsg_volumes7, echo.bytes});
  EXPECT_EQ(receive().first, NET__NOSUCHQCOMSUBT);
}

TEST_F(NetLayer, AHandlerAnswersAnotherProcessOfItsNode) {
  connect();
  // Taken before the client starts, so that it names the queue of the test process.
  const qcom_sQid server = gdbroot->my_qid;
  test::ChildProcess client = start_client([&] {
    orv_tStatus sts;
    remote::Request<net_sGetObjectInfo> request(sts, net_eMsg_getObjectInfo);
    const auto reply = request.send<net_sSetObjectInfoR>(sts, server, net_eMsg_setObjectInfoR);
    ASSERT_EQ(sts, 77);
    // The reply was built with an msn of 12345, so net_Reply must have replaced it with the number
    // of the request, which is one below the raised rqgen.
    EXPECT_EQ(reply->hdr.msn, gdbroot->db->rqgen - 1);
  });

  qcom_sGet get;
  const remote::Reply<void> request(net_Receive(nullptr, &get, 10000));
  ASSERT_NE(request, nullptr);
  qcom_sPut put;
  *static_cast<net_sSetObjectInfoR*>(net_Alloc(nullptr, &put, sizeof(net_sSetObjectInfoR), net_eMsg_setObjectInfoR)) = {
      .hdr = {.msn = 12345}, .sts = 77};
  EXPECT_TRUE(net_Reply(nullptr, &get, &put, 0));
  EXPECT_EQ(client.wait(), 0) << client.output();
}

TEST_F(NetLayer, ProcessesThatAskAtOnceGetTheirOwnNumbersAndReplies) {
  const orv_tOid objects[] = {mill.add<orv_sPlantHier>("A").oid(), mill.add<orv_sPlantHier>("B").oid()};
  connect();

  constexpr std::size_t kRequests = 200;
  std::vector<test::ChildProcess> clients;
  for (const orv_tOid oid : objects) {
    clients.push_back(start_client([&] {
      for (std::size_t i = 0; i < kRequests; ++i) {
        orv_tStatus sts;
        remote::Request<net_sOidToObject> request(sts, net_eMsg_oidToObject);
        request->oid = oid;
        const auto reply = request.send<net_sObjectR>(sts, {net_cProcHandler, kMill}, net_eMsg_objectR);
        // The status is tested first, so a missing reply is not read.
        ASSERT_TRUE(ok(sts) && reply->oid == oid);
      }
    }));
  }
  for (test::ChildProcess& client : clients) EXPECT_EQ(client.wait(), 0) << client.output();

  // A number given out twice would collapse in the set, leaving fewer than 400. The counter of
  // received replies is shared too, and a lost update would show there.
  std::set<orv_tUInt32> numbers;
  for (const Exchange& sent : network->sent(net_eMsg_oidToObject)) numbers.insert(sent.request.as<net_sMessage>()->msn);
  EXPECT_EQ(numbers.size(), 2 * kRequests);
  EXPECT_EQ(mill_record().rxmsg[net_eMsg_objectR], 2 * kRequests);
}

TEST_F(NetLayer, ARequestUnderTheDatabaseLockEndsTheProcess) {
  connect();
  test::ChildProcess client = start_client([] {
    // Asking while holding the lock trips an assertion that ends the process with 1, hence the
    // child.
    gdb_Lock();
    ask();
  });
  EXPECT_EQ(client.wait(), 1);
  EXPECT_THAT(client.output(), testing::HasSubstr("orv assertion (!gdb_LockOwned) failed"));
}

TEST(NetConversions, WireTimesAreUnsignedAndAddressesInHostOrder) {
  // On the wire, seconds have 32 unsigned bits: 0x100000005 keeps 5, and -1 comes back as
  // 4294967295.
  const orv_tTime late{0x100000005, 7};
  const orv_tDeltaTime negative{-1, 0};
  const net_sTime wrapped = net_DeltaTimeToNetTime(&negative);
  EXPECT_EQ(net_TimeToNetTime(&late), (net_sTime{5, 7}));
  EXPECT_EQ(net_NetTimeToDeltaTime(&wrapped).tv_sec, 4294967295);

  const std::pair<const char*, in_addr_t> addresses[] = {
      {"10.1.2.3", 0x0A010203}, {"10.1", 0x0A01}, {"255.255.255.255", 0xFFFFFFFF}};
  in_addr address{};
  for (const auto& [text, expected] : addresses) {
    EXPECT_EQ(net_StringToAddr(text, &address), 1);
    EXPECT_EQ(address.s_addr, expected) << text;
  }
  EXPECT_EQ(net_StringToAddr("::1", &address), 0);
}

}  // namespace
