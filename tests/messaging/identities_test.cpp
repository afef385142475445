/*
 * Checks how queue and application identities are compared, printed and encoded, without any
 * database.
 */
#include <gtest/gtest.h>

#include "messaging/qcom_xdr.h"
#include "tests/support/bytes.h"

namespace test {
namespace {

TEST(QueueIdentities, AreOrderedByUnsignedNodeAndThenBySignedIndex) {
  const struct {
    qcom_sQid a;
    qcom_sQid b;
    // As a signed number 0xC0000001 would be negative and sort first. The index counts only
    // between equal nodes, and there -1 comes before 1.
    int order;
  } cases[] = {{{1, 0xC0000001}, {2, 1}, 1}, {{-1, 5}, {1, 5}, -1}, {{4, 5}, {4, 5}, 0}};

  for (const auto& c : cases) {
    const qcom_sAid a{c.a.qix, c.a.nid};
    const qcom_sAid b{c.b.qix, c.b.nid};
    EXPECT_EQ(qcom_QidCompare(&c.a, &c.b), c.order);
    EXPECT_EQ(qcom_AidCompare(&a, &b), c.order);
  }
}

TEST(QueueIdentities, AreWrittenAsNodeAndIndex) {
  // The index is compared as signed but printed as unsigned, so -1 gives the longest text.
  const qcom_sQid longest{-1, 0xFFFFFFFF};
  EXPECT_STREQ(qcom_QidToString(nullptr, &longest, 1), "_Q255.255.255.255:4294967295");

  const qcom_sQid qid{5, 0x0A000102};
  char text[40] = "to ";
  // The text is appended to what the buffer already holds, and the buffer itself is returned.
  EXPECT_EQ(qcom_QidToString(text, &qid, 0), text);
  EXPECT_STREQ(text, "to 10.0.1.2:5");
}

TEST(QueueIdentities, TravelIndexFirstAndBigEndian) {
  qcom_sQid qid{-2, 0x82010203};
  qcom_sAid aid{7, 0x00010102};
  // Two identities of eight bytes fill the buffer exactly, so encoding a third one has to fail.
  Bytes wire(16);
  XDR stream;
  xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), wire.size(), XDR_ENCODE);

  EXPECT_TRUE(xdr_qcom_sQid(&stream, &qid) && xdr_qcom_sAid(&stream, &aid));
  EXPECT_EQ(wire, (Bytes{0xFF, 0xFF, 0xFF, 0xFE, 0x82, 1, 2, 3, 0, 0, 0, 7, 0, 1, 1, 2}));
  EXPECT_FALSE(xdr_qcom_sQid(&stream, &qid));
}

}  // namespace
}  // namespace test
