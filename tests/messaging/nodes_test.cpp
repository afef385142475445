/*
 * Checks what is told about other nodes and when messages travel to them. The node records live in
 * the database, and several tests change them directly to get a link state that the public calls
 * then have to report. Messages for another node end in the export queue, from which
 * `take_exported` takes them in place of the network process.
 */
#include <algorithm>
#include <cstring>

#include "tests/messaging/messaging_test.h"

namespace test {
namespace {

using orv::messaging::ScopeLock;

using Nodes = MessagingTest;

// Adding a node that is known gives its existing record with `QDB__ALRADD`, which makes this a
// lookup. With `qdb_mAdd_failIfAdded` the same call is refused.
qdb_sNode* other_node() {
  const ScopeLock lock;
  orv_tStatus sts = 0;
  qdb_sNode* node = qdb_AddNode(&sts, kOtherNode, 0);
  EXPECT_EQ(sts, QDB__ALRADD);
  EXPECT_REFUSED(qdb_AddNode(&sts, kOtherNode, qdb_mAdd_failIfAdded), QDB__DUPLADD);
  return node;
}

TEST_F(Nodes, AreDescribedByTheirCurrentLink) {
  qcom_sNode node{};
  ASSERT_TRUE(qcom_MyNode(nullptr, &node));
  EXPECT_THAT(node, testing::FieldsAre(kOwnNode, 0, testing::StrEq(""), co_eOS_Linux, co_eHW_x86_64, co_eBO_little,
                                       co_eFT_ieeeS, qcom_eNodeConnectionFull));

  qdb_sNode* record = other_node();
  // `clx` selects the link that describes the node, so the values set in `link[1]` must show up.
  record->clx = 1;
  record->link[1].qflags = qdb_mNode_initiated;
  record->link[1].connection = qcom_eNodeConnectionQcom;
  // The name fills its field without a terminating null, so a reader has to stop at the 80
  // characters by itself.
  std::ranges::fill(record->link[1].name, 'n');

  // The call replaces the flags it knows and leaves the rest alone: 0x100 stays, while the active
  // flag gives way to the initiated one.
  node.flags = 0x100 | qcom_mNode_active;
  ASSERT_TRUE(qcom_Node(nullptr, &node, kOtherNode));
  EXPECT_EQ(node.flags, 0x100 | qcom_mNode_initiated);
  EXPECT_EQ(node.connection, qcom_eNodeConnectionQcom);

  EXPECT_EQ(qcom_NodeName(kOtherNode), std::string(80, 'n'));
  EXPECT_STREQ(qcom_NodeName(0), "******");
  EXPECT_STREQ(qcom_NodeName(99), "");
  EXPECT_REFUSED(qcom_Node(&sts, &node, 99), QCOM__NOSUCHNODE);
  EXPECT_REFUSED(qcom_MyNode(&sts, nullptr), QCOM__BADARG);
}

TEST_F(Nodes, AreWalkedWithoutTheOwnAndTheUnknownOne) {
  qcom_sNode node{};
  // Both 0 and the own node start the walk. The other node is then its end, which is a different
  // error from starting at a node that does not exist.
  for (const orv_tNodeId from : {0U, kOwnNode}) {
    ASSERT_TRUE(qcom_NextNode(nullptr, &node, from));
    EXPECT_EQ(node.nid, kOtherNode);
  }
  EXPECT_REFUSED(qcom_NextNode(&sts, &node, kOtherNode), QCOM__NO_NODE);
  EXPECT_REFUSED(qcom_NextNode(&sts, &node, 99), QCOM__NOSUCHNODE);
}

TEST_F(Nodes, AreReachedOnlyOverALinkThatIsUp) {
  const struct {
    qcom_mNode link;
    qdb_mLocal flags;
    orv_tStatus sts;
  } cases[] = {
      {qcom_mNode_connected | qcom_mNode_active, 0, QCOM__SUCCESS},
      {qcom_mNode_connected, 0, QCOM__LINKDOWN},
      {qcom_mNode_connected, qdb_mLocal_ignoreStall, QCOM__SUCCESS},
      {qcom_mNode_active, qdb_mLocal_ignoreStall, QCOM__NOLINK},
  };
  for (const auto& c : cases) {
    system.set_link(kOtherNode, c.link);
    qdb->flags = c.flags;
    EXPECT_EQ(send(kRemoteQueue, "far"), c.sts) << c.link;
    // This also empties the export queue for the next case.
    EXPECT_EQ(take_exported().text, c.sts == QCOM__SUCCESS ? "far" : "") << c.link;
  }
  EXPECT_EQ(send({110, 99}, "far"), QCOM__NOLINK);
}

TEST_F(Nodes, GetTheirMessagesThroughWhicheverExportQueueThereIs) {
  // Whoever sends has to look for the export queue at each message, as a remembered one would now
  // be gone.
  qcom_DeleteQ(nullptr, &qdb_cQexport);
  EXPECT_EQ(send(kRemoteQueue, "far"), QCOM__NOEXPORT);

  qcom_sQid successor = qdb_cQexport;
  qcom_CreateQ(nullptr, &successor, nullptr, "export");
  qcom_sPut put = message("far");
  put.msg_id = 3;
  put.prio = 4;
  EXPECT_TRUE(qcom_Put(nullptr, &kRemoteQueue, &put));

  const qdb_sBbuffer header = take_exported().header;
  EXPECT_EQ(header.c.flags, qdb_mBuffer_remote);
  EXPECT_EQ(header.info.receiver, kRemoteQueue);
  EXPECT_EQ(header.msg_id, 3U);
  EXPECT_EQ(header.prio, 4U);
  // The header refers to the node by a pool reference, which has to be turned into an address of
  // this process before it can be compared.
  EXPECT_EQ(pool_Address(nullptr, &qdb->pool, header.noderef), other_node());
}

TEST_F(Nodes, HaveTheirLinksOrderedFromTheMonitorIfThereIsOne) {
  // Without a monitor the order has no effect. It is not kept either, since the first notice read
  // below is about another node.
  qcom_LinkConnect(kOtherNode);

  // The index has its top bit set and is negative as a `qcom_tQix`, hence the cast.
  qcom_sQid monitor{static_cast<qcom_tQix>(0x8000006C), 0};
  qcom_CreateQ(nullptr, &monitor, nullptr, "monitor");
  qcom_LinkConnect(0x0A040102);
  qcom_LinkDisconnect(0x0A040102);

  // Connecting gives the notice 2 and disconnecting 3, in the order of the calls.
  for (const int notice : {2, 3}) {
    const Received received = receive(monitor);
    EXPECT_EQ(received.get.type, (qcom_sType{qcom_eBtype{205}, qcom_eStype{notice}}));
    // The body is the node id in the byte order of the machine: 0x0A040102 starts with its lowest
    // byte, 0x02.
    EXPECT_EQ(received.text, "\x02\x01\x04\x0A");
  }
  // The fixture deletes only the queues of `make_queue`, so this one has to go by hand.
  qcom_DeleteQ(nullptr, &monitor);
}

TEST_F(Nodes, AreDescribedInTheirLinkEvents) {
  const qcom_sQid listener = subscribe(qcom_cQnetEvent);
  system.set_link(kOtherNode, qcom_mNode_connected, "far");
  const qdb_sNode* record = other_node();
  {
    const ScopeLock lock;
    qdb_NetEvent(nullptr, record, qcom_eStype_linkStalled);
  }

  const Received received = receive(listener);
  EXPECT_EQ(received.get.type, (qcom_sType{qcom_eBtype_qcom, qcom_eStype_linkStalled}));

  qcom_sNode body;
  ASSERT_EQ(received.text.size(), sizeof body);
  // The bytes of a string need not be aligned for the structure, so they are copied. The size was
  // asserted first because the copy reads the whole structure.
  std::memcpy(&body, received.text.data(), sizeof body);
  EXPECT_EQ(body.nid, kOtherNode);
  EXPECT_EQ(body.flags, qcom_mNode_connected);
  EXPECT_STREQ(body.name, "far");
}

}  // namespace
}  // namespace test
