/*
 * Checks the identities of objects, classes, types, volumes and references: how they compare, how
 * they convert into one another, and how they are written and parsed as text. written() and
 * expect_parser() let one table row stand for a call, the first for functions that fill a buffer,
 * the second for parsers. Attribute references are compared word by word where every field
 * matters, because cdh_ArefIsEqual ignores some. The last test covers object names.
 */
#include "base/cdh.h"

#include <array>
#include <bit>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "base/codes.h"
#include "tests/support/log_capture.h"

namespace {

constexpr orv_tOid kObject{45, 0x00010203};

// Supplies the buffer and its size in front of the other arguments and returns a copy, so results
// can be collected in a table.
template <class Writer, class... Arguments>
std::string written(Writer write, Arguments... arguments) {
  char text[100];
  write(text, sizeof text, arguments...);
  return text;
}

// The cast compiles only if the reference is exactly six 32-bit words, so no field can escape the
// comparison.
std::array<orv_tUInt32, 6> words(const orv_sAttrRef& aref) { return std::bit_cast<std::array<orv_tUInt32, 6>>(aref); }

template <class Identity>
struct Accepted {
  const char* text;
  Identity identity;
};

// Accepted texts must give both success and the identity.
template <class Identity>
void expect_parser(orv_tStatus (*parse)(const char*, Identity*), std::initializer_list<Accepted<Identity>> accepted,
                   std::initializer_list<const char*> refused, orv_tStatus error) {
  for (const auto& [text, identity] : accepted) {
    Identity result{};
    EXPECT_EQ(parse(text, &result), CDH__SUCCESS) << text;
    EXPECT_EQ(result, identity) << text;
  }
  for (const char* text : refused) {
    // Starts from 77 so that a parser which clears or partly fills its result before refusing is
    // caught.
    Identity result{77};
    EXPECT_EQ(parse(text, &result), error) << text;
    EXPECT_EQ(result, Identity{77}) << text;
  }
}

TEST(Identity, OrdersByVolumeFirstAndUnsigned) {
  // The second number is the volume and decides first: 2 is above 1, although the object index 1
  // is below 5.
  EXPECT_EQ(cdh_ObjidCompare({1, 2}, {5, 1}), 1);
  // As a signed number 0x80000000 would be negative and sort before 1.
  EXPECT_EQ(cdh_ObjidCompare({1, 7}, {0x80000000, 7}), -1);
  EXPECT_EQ(cdh_ObjidCompare(kObject, kObject), 0);
  EXPECT_EQ(cdh_DlidCompare({1, 0x81000001}, {5, 1}), 1);
}

TEST(Identity, ClassVolumesHaveHoles) {
  // The values lie at the edges of the accepted ranges, and the next loop takes their neighbours
  // just outside.
  for (const orv_tVid vid : {1, 510, 513, 63998, 64000, 65278}) EXPECT_TRUE(cdh_IsClassVolume(vid)) << vid;
  for (const orv_tVid vid : {0, 511, 512, 63999, 65279}) EXPECT_FALSE(cdh_IsClassVolume(vid)) << vid;
}

TEST(Identity, ClassesAndTypesMapToTheirDefinitionObjects) {
  // In 0x10028 the upper half is volume 1, and 0x28 >> 3 gives class 5. Its object index is
  // 0x80000000 + (5 << 18) = 0x80140000. Body 1 in the lowest three bits adds 1 << 15, giving
  // 0x80148000. A type that belongs to no class sets 0x40000000 as well and places its 7 at the
  // same shift, giving 0xC0038000.
  const struct {
    orv_tTid tid;
    orv_tOid object;
  } cases[] = {
      {0x00010028, {0x80140000, 1}},
      {0x00010029, {0x80148000, 1}},
      {0x00018007, {0xC0038000, 1}},
      {0xFEFEFFFF, {0xFFFF8000, 0xFEFE}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cdh_TypeIdToObjid(c.tid), c.object);
    EXPECT_EQ(cdh_TypeObjidToId(c.object), c.tid);
  }

  // The class is wanted here, so the body number in the lowest three bits is dropped. The reverse
  // below drops it from the object index too.
  EXPECT_EQ(cdh_ClassIdToObjid(0x10029), (orv_tOid{0x80140000, 1}));
  EXPECT_EQ(cdh_ClassObjidToId({0x80148003, 1}), 0x10028U);
  // The index takes the lowest eleven bits, so 0x800 belongs to the group in front of it and 7
  // remains.
  EXPECT_EQ(cdh_TypeIdToIndex(0x18807), 7);
}

TEST(AttributeReference, EqualityIgnoresBodyFlagsAndAMissingSize) {
  const orv_sAttrRef attribute{kObject, 0x10029, 8, 4, orv_mAttrRef_Object};
  // The fifth row differs in offset and size but is equal, since both sides carry the object flag
  // and then mean the whole object. The first row lacks that flag on one side, so offset and size
  // decide.
  const struct {
    orv_sAttrRef other;
    bool equal;
  } cases[] = {
      {{kObject, 0, 8, 4, orv_mAttrRef_Array}, true},
      {{kObject, 0, 8, 0, 0}, true},
      {{kObject, 0, 8, 8, 0}, false},
      {{kObject, 0, 12, 4, 0}, false},
      {{kObject, 0, 12, 8, orv_mAttrRef_Object}, true},
      {{{46, kObject.vid}, 0, 8, 4, orv_mAttrRef_Object}, false},
  };
  // Prints the number of the failing row.
  for (const auto& c : cases) EXPECT_EQ(cdh_ArefIsEqual(&attribute, &c.other), c.equal) << &c - cases;
}

TEST(AttributeReference, FindsTheWordsInFrontOfAnAttributeAndTheAttributesInside) {
  const orv_sAttrRef cast{kObject, 9, 40, 100, orv_mAttrRef_CastAttr | orv_mAttrRef_ObjectAttr | orv_mAttrRef_Array};
  const orv_sAttrRef both{kObject, 9, 40, 100, orv_mAttrRef_CastAttr | orv_mAttrRef_DisableAttr};
  const orv_sAttrRef inner{{}, 17, 12, 4, orv_mAttrRef_Indirect};

  // The word lies 8 bytes in front of the attribute, 40 - 8 = 32, and has 4 bytes. Flags that
  // describe the attribute's kind are dropped, while the array flag stays.
  EXPECT_EQ(words(cdh_ArefToCastAref(&cast)), words({kObject, 9, 32, 4, orv_mAttrRef_Array}));
  // With a disable word as well, that one takes offset 32 and the cast word moves to 24.
  EXPECT_EQ(words(cdh_ArefToCastAref(&both)), words({kObject, 9, 24, 4, 0}));
  EXPECT_EQ(words(cdh_ArefToDisableAref(&both)), words({kObject, 9, 32, 4, 0}));
  // Offsets add up to 40 + 12 = 52. Object and body come from the outer reference, size and flags
  // from the inner one.
  EXPECT_EQ(words(cdh_ArefAdd(&cast, &inner)), words({kObject, 9, 52, 4, orv_mAttrRef_Indirect}));
}

TEST(IdentityText, WritesEachForm) {
  const orv_sAttrRef whole = cdh_ObjidToAref(kObject);
  const orv_sAttrRef body{kObject, 0x10029};
  const orv_sAttrRef attribute{kObject, 0x10029, 12, 4};

  // Functions given no buffer return one of their own, which later calls may overwrite. Storing
  // each result as a std::string copies it in time. A class identity with body bits set, such as
  // 0x10029, is written as ?5?. The type 0x19005 splits into 1, 2 and 5 below the volume.
  const std::pair<std::string, const char*> cases[] = {
      {written(cdh_ObjectIxToString, 0xFFFFFFFF, 1), "_X4294967295"},
      {written(cdh_OidToString, kObject, 0), "0.1.2.3:45"},
      {cdh_ObjidToString({0xFFFFFFFF, 0xFFFFFFFF}, 1), "_O255.255.255.255:4294967295"},
      {cdh_ObjidToFnString(nullptr, kObject), "000_001_002_003_0000002d"},
      {written(cdh_VolumeIdToString, kObject.vid, 0, 0), "0.1.2.3"},
      {cdh_VolumeIdToString(nullptr, 0, 0xFFFFFFFF, 1, 1), "_V255.255.255.255:"},
      {cdh_NodeIdToString(nullptr, 0xFFFFFFFF, 1, 1), "_N255.255.255.255:"},
      {written(cdh_ClassIdToString, 0x02010028, 1), "_C2.1:5"},
      {written(cdh_ClassIdToString, 0x10029, 0), "0.1:?5?"},
      {written(cdh_TypeIdToString, 0x19005, 1), "_T0.1:1.2.5"},
      {written(cdh_SubidToString, orv_tRid{3, 0x80000001}, 1), "_S128.0.0.1:3"},
      {written(cdh_DlidToString, orv_tRid{3, 0x81000001}, 1), "_D129.0.0.1:3"},
      {written(cdh_ArefToString, &whole, 1), "_A0.1.2.3:45"},
      {written(cdh_ArefToString, &body, 0), "0.1.2.3:45(_T0.1:0.5.1)"},
      {cdh_AttrRefToString(&attribute, 1), "_A0.1.2.3:45(_T0.1:0.5.1)[12.4]"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(text, expected);

  // Holds 15 characters and the terminator, so the text breaks off inside the type.
  char cut[16];
  cdh_ArefToString(cut, sizeof cut, &attribute, 1);
  EXPECT_STREQ(cut, "_A0.1.2.3:45(_T");

  char appended[60] = "f_";
  EXPECT_STREQ(cdh_NodeIdToString(cdh_ObjidToFnString(appended, kObject), 1, 1, 0),
               "f_000_001_002_003_0000002d_N0.0.0.1");
}

TEST(IdentityText, AnotherThreadDoesNotOverwriteAResult) {
  const char* const text = cdh_ObjidToString(kObject, 1);
  // Joined before the check, so the other thread's call has certainly written its own result by
  // then.
  std::thread([] { cdh_ObjidToString(orv_cNOid, 1); }).join();
  EXPECT_STREQ(text, "_O0.1.2.3:45");
}

TEST(IdentityText, ParsesEachFormUpToItsLimits) {
  // Each part of a volume must stay below 256, and the index must fit in 32 bits. The prefix may
  // be missing, and text after the number is ignored.
  expect_parser(cdh_StringToObjid,
                {{"_O0.1.2.3:45", kObject},
                 {"_A0.1.2.3:45", kObject},
                 {"o0.1.2.3:45 trailing", kObject},
                 {"255.255.255.255:4294967295", {0xFFFFFFFF, 0xFFFFFFFF}}},
                {"", "1.2.3.256:5", "1.2.3:5", "1.2.3.4:", "1.2.-3.4:5", "1.2.3.4:4294967296"}, CDH__INVCID);
  // 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32 bits before the range check.
  expect_parser(cdh_StringToVolumeId, {{"_V0.1.2.3:", 0x10203}, {"_A0.1.2.3:45", 0x10203}},
                {"1.2.3", "4294967297.0.0.0"}, CDH__INVVID);
  // An index is more lenient: it is cut to 32 bits, so 0x100000002 gives 2, and text without
  // digits gives 0. Only a number beyond 64 bits is refused.
  expect_parser(cdh_StringToObjectIx, {{"_X123", 123}, {"x010", 8}, {"0x100000002", 2}, {"abc", 0}, {"", 0}},
                {"18446744073709551616"}, CDH__INVOIX);
  // Class 4095 fills its twelve bits, 4095 << 3 = 0x7FF8. The ?5? form that the writer can produce
  // is not read back.
  expect_parser(cdh_StringToClassId, {{"_C0.1:5", 0x10028}, {"255.254:4095", 0xFFFE7FF8}},
                {"0.1:4096", "256.1:5", "0.1:?5?"}, CDH__INVCID);
  // Outside a class the group goes up to 1 and the index to 2047, and inside one the class goes up
  // to 4095 and the body to 7.
  expect_parser(cdh_StringToTypeId, {{"_T0.1:1.0.7", 0x18007}, {"t0.1:1.1.2047", 0x18FFF}, {"0.1:0.4095.7", 0x17FFF}},
                {"0.1:1.2.5", "0.1:1.0.2048", "0.1:0.4096.0", "0.1:0.5.8", "0.1:2.0.0", "0.1:1.0"}, CDH__INVTID);
  expect_parser(cdh_StringToSubid, {{"_S128.0.0.1:3", {3, 0x80000001}}}, {"_S127.0.0.1:3"}, CDH__INVSID);
  expect_parser(cdh_StringToDlid, {{"_D129.0.0.1:3", {3, 0x81000001}}}, {"_D128.0.0.1:3"}, CDH__INVDID);
}

TEST(IdentityText, ParsesAttributeReferences) {
  const orv_sAttrRef untouched{{7, 7}, 7, 7, 7, 7};
  // Once a type is given, the offset and size must follow in brackets, unless the text ends before
  // the closing parenthesis. The last bracket may be missing, but nothing may come after it. The
  // offset -8 is kept as 0xFFFFFFF8. Forty zeros are refused as an index, although their value
  // would fit.
  const struct {
    std::string text;
    orv_tStatus sts;
    orv_sAttrRef aref;
  } cases[] = {
      {"_A0.1.2.3:45", CDH__SUCCESS, {kObject, 0, 0, 0, orv_mAttrRef_Object}},
      {"0.1.2.3:45(_T0.1:0.5.1)[12.4]", CDH__SUCCESS, {kObject, 0x10029, 12, 4, 0}},
      {"0.1.2.3:45(_T0.1:0.5.1)[-8.4", CDH__SUCCESS, {kObject, 0x10029, 0xFFFFFFF8, 4, 0}},
      {"0.1.2.3:45(_T0.1:0.5.1", CDH__SUCCESS, {kObject, 0x10029, 0, 0, orv_mAttrRef_Object}},
      {"0.1.2.3:45(_T0.1:0.5.1)", CDH__INVCID, untouched},
      {"0.1.2.3:45(_T0.1:0.5.1)[12", CDH__INVCID, untouched},
      {"0.1.2.3:45(_T0.1:0.5.1)[12.4]x", CDH__INVCID, untouched},
      {"0.1.2.3:45(_T0.1)[12.4]", CDH__INVTID, untouched},
      {"0.1.2.3:" + std::string(40, '0'), CDH__INVCID, untouched},
  };
  for (const auto& c : cases) {
    orv_sAttrRef aref = untouched;
    EXPECT_EQ(cdh_StringToAref(c.text.c_str(), &aref), c.sts) << c.text;
    // Compares all fields, flags included, and shows that a refused text leaves the sevens in
    // place.
    EXPECT_EQ(words(aref), words(c.aref)) << c.text;
  }
}

TEST(IdentityTextDeathTest, ANullResultEndsTheProcess) {
  // A death test matches its pattern against stderr only, so the child first sends its stdout
  // there. The extra parentheses keep the comma from splitting the macro's arguments.
  EXPECT_EXIT((test::stdout_to_stderr(), cdh_StringToObjid("1.2.3.4:5", nullptr)), testing::ExitedWithCode(1),
              "orv assertion \\(oid != NULL\\) failed");
}

TEST(ObjectName, IsKeptAsWrittenInUpperCaseAndPacked) {
  cdh_sFamily family;
  cdh_Family(&family, "aB", kObject);
  EXPECT_STREQ(family.name.orig, "aB");
  EXPECT_STREQ(family.name.norm, "AB");
  EXPECT_EQ(family.name.pack.key, 0x42418102U);
  EXPECT_EQ(family.poid, kObject);

  // Forty characters are cut to 31. The byte E5 is a lower-case letter in Latin-1 and C5 its
  // capital, so the change of case goes beyond ASCII.
  cdh_ObjName(&family.name, std::string(40, '\xE5').c_str());
  EXPECT_EQ(family.name.norm, std::string(31, '\xC5'));
  EXPECT_EQ(family.name.pack.c.len, 31);
}

}  // namespace
