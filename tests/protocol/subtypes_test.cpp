/*
 * Checks the conversion of network messages between the record in memory and the big-endian wire
 * form, and the test for a complete message. The expected bytes come from short sketches, which
 * Forms turns into both forms. A table of sketches drives the round trip; the tests after it cover
 * what has an outcome of its own, such as replies that end early, lists that are refused, a count
 * that overflows, padded values and the gaps in an older peer's class definition. The last test
 * calls the XDR routines directly.
 */
#include "protocol/subtypes.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "protocol/net_xdr.h"
#include "tests/support/bytes.h"
#include "tests/support/heap_shortage.h"

namespace {

using namespace orv;
using namespace orv::protocol;
using test::Bytes;

/// A message in both forms, made from a sketch of its fields and without the routines under test:
/// 'w' is any word, a digit the word with that value, 'b' four bytes that keep their order, and 'n' 32 of them.
struct Forms {
  Bytes record;
  Bytes wire;

  // For example, "w2" gives the record 1 2 3 4, 2 0 0 0 and the wire form 4 3 2 1, 0 0 0 2. The
  // record is little-endian, so the tests expect a host of that order.
  explicit Forms(const std::string& sketch) {
    for (const char field : sketch) {
      // A digit fills one word, so "12" is the two words 1 and 2. Fields other than digits are
      // filled with their own byte positions, counted from 1, so that a field moved or reversed by
      // mistake shows in the comparison.
      Bytes bytes(field == 'n' ? 32 : 4);
      if (std::isdigit(field))
        bytes[0] = field - '0';
      else
        std::iota(bytes.begin(), bytes.end(), record.size() + 1);

      record.insert(record.end(), bytes.begin(), bytes.end());
      if (field != 'n' && field != 'b') std::ranges::reverse(bytes);
      wire.insert(wire.end(), bytes.begin(), bytes.end());
    }
  }
};

std::string words(int count) { return std::string(count, 'w'); }
std::string twice(const std::string& fields) { return fields + fields; }

// These strings must stay above the table and in this order, because objects in one source file
// are initialised in the order of their definitions. In bytes, kHead is 12, kReference 24, kName
// 68, kObject 112 and kAttribute 172.
const std::string kHead = words(3);
const std::string kReference = words(6);
const std::string kName = "nnw";
const std::string kObject = words(3) + kName + words(8);
const std::string kClass = words(3) + kObject + words(5) + kObject + "n" + words(4) + "w2";
const std::string kAttribute = kObject + "n" + words(7);

// A digit that counts or measures what follows has to agree with it, or the message is not
// complete. In subData, for example, 8 stands before two 'b' fields of 4 bytes each, and 4 before
// one.
const struct {
  net_eMsg subtype;
  std::string sketch;
} kMessages[] = {
    {net_eMsg_error, kHead + words(3)},
    {net_eMsg_id, kHead + words(7)},
    {net_eMsg_idAck, kHead + words(7)},
    {net_eMsg_serverConnect, kHead + words(7)},
    {net_eMsg_idAck2, kHead},
    {net_eMsg_volumes, kHead + "w2" + twice(words(3) + kName + words(4))},
    {net_eMsg_volumes7, kHead + "w2" + twice(words(3) + kName + words(2))},
    {net_eMsg_volumesR, kHead + "w2ww"},
    {net_eMsg_subAdd, kHead + "0"},
    {net_eMsg_subAdd, kHead + "2" + twice(words(4) + kReference)},
    {net_eMsg_subRemove, kHead + "2" + words(4)},
    {net_eMsg_subData, kHead + "2" + "www8bb" + "www4b"},
    {net_eMsg_sanAdd, kHead + "w2" + words(8)},
    {net_eMsg_sanRemove, kHead + "w2" + words(4)},
    {net_eMsg_sanUpdate, kHead + "2" + words(18)},
    {net_eMsg_nameToObject, kHead + words(5) + "8bb"},
    {net_eMsg_oidToObject, kHead + words(5)},
    {net_eMsg_objectR, kHead + "1ww2" + twice(kObject)},
    {net_eMsg_getObjectInfo, kHead + kReference},
    {net_eMsg_getObjectInfoR, kHead + "1" + kReference + "8bb"},
    {net_eMsg_setObjectInfo, kHead + kReference + "4b"},
    {net_eMsg_setObjectInfoR, kHead + "1" + kReference},
    {net_eMsg_createObject, kHead + words(10)},
    {net_eMsg_deleteObject, kHead + words(10)},
    {net_eMsg_moveObject, kHead + words(20)},
    {net_eMsg_renameObject, kHead + "ww" + kName + "ww"},
    {net_eMsg_nodeUp, kHead + "w"},
    {net_eMsg_getCclass, kHead + words(5)},
    {net_eMsg_getCclassR, kHead + "w102ww" + words(5) + words(14)},
    {net_eMsg_getGclass, kHead + words(3)},
    {net_eMsg_getGclassR, kHead + "w1n2ww" + kClass + twice(kAttribute)},
};

Bytes cut(Bytes bytes, std::size_t by = 1) { return {bytes.begin(), bytes.end() - by}; }

TEST(Subtypes, EveryMessageIsCodedInPlaceAndNeedsAllItsBytes) {
  for (const auto& [subtype, sketch] : kMessages) {
    SCOPED_TRACE(subtype);
    const Forms forms(sketch);

    Bytes message = forms.record;
    EXPECT_TRUE(encode(subtype, message.data(), message));
    EXPECT_EQ(message, forms.wire);
    EXPECT_TRUE(decode(subtype, message));
    EXPECT_EQ(message, forms.record);
    EXPECT_TRUE(is_complete(subtype, message));

    // One byte less must be enough for all three routines to refuse the message.
    Bytes short_record = cut(forms.record);
    Bytes short_wire = cut(forms.wire);
    EXPECT_FALSE(is_complete(subtype, short_record));
    EXPECT_FALSE(encode(subtype, short_record.data(), short_record));
    EXPECT_FALSE(decode(subtype, short_wire));
  }
}

TEST(Subtypes, RepliesWithNothingToSayEndEarly) {
  const struct {
    net_eMsg subtype;
    std::string said;
    bool closed_by_zero;
  } cases[] = {
      {net_eMsg_getCclassR, kHead + "w11", true},    {net_eMsg_getCclassR, kHead + "w20", true},
      {net_eMsg_getGclassR, kHead + "w2", true},     {net_eMsg_objectR, kHead + "2", false},
      {net_eMsg_getObjectInfoR, kHead + "2", false},
  };
  for (const auto& [subtype, said, closed_by_zero] : cases) {
    SCOPED_TRACE(said);
    EXPECT_TRUE(is_complete(subtype, Forms(said).record));

    // The word after the end is not zero here, so the zero in the result must have been written by
    // encode.
    Bytes message = Forms(said + "w").record;
    EXPECT_EQ(encode(subtype, message.data(), message), closed_by_zero);
    if (closed_by_zero) {
      EXPECT_EQ(message, Forms(said + "0").wire);
    }
  }
}

TEST(Subtypes, ListsAreCheckedForLengthButDoNotTravelBetweenByteOrders) {
  const struct {
    net_eMsg subtype;
    std::string sketch;
  } cases[] = {
      {net_eMsg_fileList, kHead + std::string(74, 'b')},
      {net_eMsg_fileListR, kHead + "12" + twice("nbb")},
      {net_eMsg_classList, kHead + "2www"},
      {net_eMsg_classListR, kHead + "12" + twice(kReference)},
  };
  for (const auto& [subtype, sketch] : cases) {
    Bytes message = Forms(sketch).record;
    EXPECT_TRUE(is_complete(subtype, message)) << subtype;
    EXPECT_FALSE(is_complete(subtype, cut(message))) << subtype;
    EXPECT_FALSE(encode(subtype, message.data(), message)) << subtype;
  }
}

TEST(Subtypes, ACountThatOverflowsItsProductIsRefused) {
  // The message holds one object. A length check in 32 bits would find that the claimed objects
  // need no bytes at all, and would accept it.
  Bytes message = Forms(kHead + "1ww0" + kObject).record;
  store<orv_tUInt32>(&message[offsetof(net_sObjectR, count)], 0x10000000);  // Times 112, it is 0 in 32 bits.
  EXPECT_FALSE(is_complete(net_eMsg_objectR, message));
}

TEST(Subtypes, SubscribedValuesArePaddedOnTheWireOnly) {
  // clang-format off
  const Bytes record = {0,0,0,0, 0,0,0,0, 9,0,0,0, 2,0,0,0,
                        1,0,0,0, 2,0,0,0, 3,0,0,0, 1,0,0,0, 'a',
                        4,0,0,0, 5,0,0,0, 7,0,0,0, 3,0,0,0, 'b','c','d'};
  const Bytes wire = {0,0,0,0, 0,0,0,0, 0,0,0,9, 0,0,0,2,
                      0,0,0,1, 0,0,0,2, 0,0,0,3, 0,0,0,1, 'a',0,0,0,
                      0,0,0,4, 0,0,0,5, 0,0,0,7, 0,0,0,3, 'b','c','d',0};
  // clang-format on
  EXPECT_TRUE(is_complete(net_eMsg_subData, record));

  Bytes message = record;
  // The values of 1 and 3 bytes take 4 each on the wire, so the message grows from 52 to 56 bytes
  // and needs that room before it is encoded in place.
  message.resize(wire.size());
  {
    // Encoding in place needs a copy of the values; without one it fails before it changes anything.
    const Bytes before = message;
    // Starts after `before` has been copied, as the copy needs the heap too, and ends with this
    // block so that the next encode can allocate.
    const test::HeapShortage shortage;
    EXPECT_FALSE(encode(net_eMsg_subData, message.data(), message));
    EXPECT_TRUE(shortage.has_struck());
    EXPECT_EQ(message, before);
  }
  ASSERT_TRUE(encode(net_eMsg_subData, message.data(), message));
  EXPECT_EQ(message, wire);
  ASSERT_TRUE(decode(net_eMsg_subData, message));
  // Only the first 52 bytes are the record again; the 4 after them are spare room from the wire
  // form.
  EXPECT_EQ(cut(message, wire.size() - record.size()), record);
}

TEST(Subtypes, TheGapsInAnOlderPeersClassDefinitionAreClosed) {
  // Puts `gap` before the second object and before each attribute. The attribute count stays 2
  // even when fewer attributes follow, as on the first page below.
  const auto reply = [](const std::string& status, const std::string& gap, int attributes) {
    std::string sketch =
        kHead + "w" + status + "n2ww" + words(3) + kObject + words(5) + gap + kObject + "n" + words(5) + "2";
    for (int i = 0; i < attributes; ++i) sketch += gap + kAttribute;
    return Forms(sketch);
  };
  const auto without = [](Bytes bytes, std::initializer_list<int> gaps) {
    // The offsets must go from high to low: erasing four bytes moves what lies behind them and
    // leaves the lower offsets valid.
    for (const int gap : gaps) bytes.erase(bytes.begin() + gap, bytes.begin() + gap + 4);
    return bytes;
  };
  const auto closed = [](Bytes bytes, std::endian order = std::endian::little) {
    bytes.resize(close_older_gaps(bytes, order).size());
    return bytes;
  };

  const Forms older = reply("1", "0", 2);
  // The first gap follows 12 + 8 + 32 + 12 + 12 + 112 + 20 = 208 bytes. The second is 4 + 112 + 32
  // + 24 = 172 bytes further on, at 380, and the third 4 + 172 after that, at 556.
  EXPECT_EQ(closed(older.record), without(older.record, {556, 380, 208}));
  EXPECT_EQ(closed(older.wire, std::endian::big), without(older.wire, {556, 380, 208}));

  const Bytes first_page = reply("1", "0", 1).record;
  EXPECT_EQ(closed(first_page), without(first_page, {380, 208}));

  // These must stay as they are: a reply without gaps, one with another status, one that ends
  // inside its second gap (556 - 173 = 383 bytes, and that gap ends at 384), and one of only 20
  // bytes.
  for (const Bytes& other : {reply("1", "", 2).record, reply("2", "0", 2).record, cut(first_page, 173), Bytes(20)})
    EXPECT_EQ(closed(other), other);
}

TEST(NetXdr, MessagesWithoutARowHaveAWireFormAllTheSame) {
  // Record is deduced from the routine, so a plain initialiser list will do for the second
  // argument. A routine that fails gives an empty result.
  const auto encoded = []<class Record>(bool_t (*code)(XDR*, Record*), Record record) {
    Bytes wire(2000);
    XDR stream;
    xdrmem_create(&stream, reinterpret_cast<char*>(wire.data()), wire.size(), XDR_ENCODE);
    wire.resize(code(&stream, &record) ? xdr_getpos(&stream) : 0);
    return wire;
  };
  const std::string none = "000";
  const std::string no_reference = "000000";

  EXPECT_EQ(encoded(xdr_net_sFileList, {}).size(), 1196);
  EXPECT_EQ(encoded(xdr_net_sUpdateCircBuffer, {}).size(), 456);
  // With a status of 2 the count goes out as 0, although filecnt is 5.
  EXPECT_EQ(encoded(xdr_net_sFileListR, {.sts = 2, .filecnt = 5}), Forms(none + "20").wire);
  EXPECT_EQ(encoded(xdr_net_sClassList, {.cidcnt = 1, .attrobjects = 2, .cid = {3}}), Forms(none + "123").wire);
  EXPECT_EQ(encoded(xdr_net_sClassListR, {.sts = 1, .listcnt = 1}), Forms(none + "11" + no_reference).wire);
  // On the wire the size and the last index come before the first index and the offset, unlike in
  // the record.
  EXPECT_EQ(encoded(xdr_net_sGetCircBufferR, {.sts = 1, .first_idx = 2, .last_idx = 3, .offset = 4, .size = 5}),
            Forms(none + "1" + no_reference + "5324").wire);
  EXPECT_EQ(encoded(xdr_net_sUpdateCircBufferR, {.sts = 1, .info_size = 1, .first_idx = {2}, .last_idx = {3}}),
            Forms(none + "101" + no_reference + "32000").wire);
  EXPECT_TRUE(encoded(xdr_net_sUpdateCircBufferR, {.sts = 1, .info_size = 11}).empty());
}

}  // namespace
