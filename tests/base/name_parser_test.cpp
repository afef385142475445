/*
 * Runs the name parser over tables of texts and compares status, flags, ids and segments with what
 * stands beside each text. parse() makes one call with its printed output held back, and
 * segments() folds the filled record into one string for comparison. The longest text, segment,
 * object path and attribute path that pass stand in the table of accepted names, and one step more
 * stands among the refused ones. The DerivedName tests cover the calls that make a new name out of
 * a given one.
 */
#include "base/name_parser.h"

#include <cstring>
#include <random>
#include <span>
#include <string>

#include <gtest/gtest.h>

#include "base/codes.h"

namespace {

using namespace std::string_literals;

constexpr orv_tOid kObject{45, 0x00010203};

struct Parsed {
  orv_tStatus sts = 0;
  cdh_sParseName name;
  std::string printed;
};

Parsed parse(const std::string& text, orv_tOid parent = orv_cNOid, cdh_mParseName flags = 0) {
  Parsed parsed;
  // With this fill, a field that the parser does not set shows up as garbage. A record of zeros
  // would pass for an empty name.
  std::memset(&parsed.name, 0xAA, sizeof parsed.name);

  // The parser prints a line when it meets an invalid character, so the output is caught here and
  // handed to the test.
  testing::internal::CaptureStdout();
  const cdh_sParseName* const result = cdh_ParseName(&parsed.sts, &parsed.name, parent, text.c_str(), flags);
  parsed.printed = testing::internal::GetCapturedStdout();

  // An odd status is a success and must come with the caller's own record; an even one must come
  // with null.
  EXPECT_EQ(result, parsed.sts & 1 ? &parsed.name : nullptr) << text;
  return parsed;
}

/// The segments in upper case, each behind a mark of its kind.
std::string segments(const cdh_sParseName& name) {
  // The volume is read even when the text has none, so the parser has to leave an empty string
  // there: "a-b-" gives "-A-B".
  std::string text = name.volume.name.norm;
  for (const cdh_sFamily& object : std::span(name.object, name.nObject)) text += "-"s + object.name.norm;
  for (const cdh_sFamily& body : std::span(name.body, name.nBody)) text += "/"s + body.name.norm;
  for (unsigned i = 0; i < name.nAttribute; ++i) {
    text += "."s + name.attribute[i].name.norm;
    // index[i] counts only where hasIndex[i] is set, so B[0] gives "B#0" while a plain C gives
    // "C".
    if (name.hasIndex[i]) text += "#" + std::to_string(name.index[i]);
  }
  return text;
}

std::string repeated(const std::string& part, int count) {
  std::string text;
  while (count-- > 0) text += part;
  return text;
}

TEST(NameParser, SplitsNamesIntoSegments) {
  constexpr cdh_mName kPath = cdh_mName_path | cdh_mName_object;
  constexpr cdh_mName kElement = cdh_mName_attribute | cdh_mName_index;
  constexpr cdh_mName kNamedBody = cdh_mName_idString | cdh_mName_bodyName;
  // The flags tell which parts were found. A volume or an attribute may stand alone, and a hyphen
  // at the end adds no segment. Blanks in front, the byte 0x85 among them, are skipped but still
  // count towards the length: 254 of them and one letter make 255 characters, which just pass.
  const struct {
    std::string text;
    std::string segments;
    cdh_mName flags;
  } cases[] = {
      {"Vol:Plant-Motor1.Speed[2]", "VOL-PLANT-MOTOR1.SPEED#2", cdh_mName_volume | kPath | kElement},
      {" \t\x85$a_", "-$A_", cdh_mName_object},
      {"a-b-", "-A-B", kPath},
      {"Vol:", "VOL", cdh_mName_volume},
      {".Value", ".VALUE", cdh_mName_attribute},
      {"A.B[0].C.D[65535]", "-A.B#0.C.D#65535", cdh_mName_object | kElement},
      {"_O0.1.2.3:45-Child.Value", "-CHILD.VALUE", cdh_mName_parent | cdh_mName_object | cdh_mName_attribute},
      {"_A0.1.2.3:45(Vol:Class-Body)", "/VOL/CLASS/BODY", kNamedBody},
      {"_A0.1.2.3:45(Vol:Body)Speed", "/VOL/BODY.SPEED", kNamedBody | cdh_mName_attribute},
      {"_A0.1.2.3:45(Vol:Body)Speed[3]", "/VOL/BODY.SPEED#3", kNamedBody | kElement},
      {std::string(31, 'a'), "-" + std::string(31, 'A'), cdh_mName_object},
      {repeated("a-", 20), repeated("-A", 20), kPath},
      {repeated(".a[1]", 20), repeated(".A#1", 20), kElement},
      {std::string(254, ' ') + "a", "-A", cdh_mName_object},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.text);
    // Leaves the test on a failure, because segments() would otherwise take its counts from a
    // record that may still hold the fill.
    ASSERT_TRUE(parsed.sts & 1) << c.text;
    EXPECT_EQ(segments(parsed.name), c.segments);
    EXPECT_EQ(parsed.name.flags, c.flags) << c.text;
  }
}

TEST(NameParser, StoresASegmentJustAsTheDatabaseDoes) {
  cdh_sFamily expected;
  cdh_Family(&expected, "P\xE5se_1", orv_cNOid);

  const Parsed parsed = parse("P\xE5se_1");
  EXPECT_EQ(parsed.sts, 1);
  // Compares the whole record, so the parser has to write every byte as cdh_Family does, unused
  // ones included.
  EXPECT_EQ(std::memcmp(&parsed.name.object[0], &expected, sizeof expected), 0);
}

TEST(NameParser, FoldsAccentsOnRequest) {
  // In Latin-1 these are A, N, Y and o, c, y with accents. Both norm and orig lose the accents,
  // but orig keeps its lower case.
  const Parsed parsed = parse("\xC4\xD1\xDD-\xF6\xE7\xFD", orv_cNOid, cdh_mParseName_ascii_7);
  EXPECT_EQ(segments(parsed.name), "-ANY-OCY");
  EXPECT_STREQ(parsed.name.object[1].name.orig, "ocy");
}

TEST(NameParser, TakesTheParentFromTheCallerOrFromTheText) {
  const Parsed relative = parse("a-b", kObject);
  EXPECT_EQ(relative.name.poid, kObject);
  EXPECT_EQ(relative.name.flags, cdh_mName_parent | cdh_mName_path | cdh_mName_object);

  // With a parent given, the name is relative and the colon of a volume is an invalid character.
  EXPECT_EQ(parse("Vol:a", kObject).sts, CDH__INVCHAR);
  // An id in the text wins over the parent {1, 1} from the caller, and its letter may be in lower
  // case.
  EXPECT_EQ(parse("_a0.1.2.3:45-b", {1, 1}).name.poid, kObject);
}

TEST(NameParser, ReadsIdentityTexts) {
  // first_words reads the union as an object id, whatever kind it holds. For _C0.1:5 the first
  // word is 1 << 16 plus 5 << 3, which is 0x10028. The 0 behind the shorter ids shows that the
  // parser clears the rest, since parse() had filled it with 0xAA.
  const struct {
    const char* text;
    cdh_eId kind;
    orv_tOid first_words;
  } cases[] = {
      {"_X123", cdh_eId_objectIx, {123, 0}},
      {"_o0.1.2.3:45", cdh_eId_objid, kObject},
      {"_C0.1:5", cdh_eId_classId, {0x10028, 0}},
      {"_V0.1.2.3:", cdh_eId_volumeId, {0x10203, 0}},
      {"_T0.1:1.0.7", cdh_eId_typeId, {0x18007, 0}},
      {"_S128.0.0.1:3", cdh_eId_subid, {3, 0x80000001}},
      {"_D129.0.0.1:3", cdh_eId_dlid, {3, 0x81000001}},
      {"_A0.1.2.3:45", cdh_eId_aref, kObject},
  };
  for (const auto& c : cases) {
    const Parsed parsed = parse(c.text);
    EXPECT_EQ(parsed.sts, CDH__SUCCESS) << c.text;
    EXPECT_EQ(parsed.name.flags, cdh_mName_idString) << c.text;
    EXPECT_EQ(parsed.name.eId, c.kind) << c.text;
    EXPECT_EQ(parsed.name.uId.oid, c.first_words) << c.text;
  }
}

TEST(NameParser, ReadsAnAttributeReferenceText) {
  // The type id 0.1:0.5.1 packs to 0x10029, the sum of 1 << 16, 5 << 3 and 1. The brackets hold
  // offset and size, 12 and 4, which must appear both in the fields of the name and in the
  // reference inside the union.
  const cdh_sParseName name = parse("_A0.1.2.3:45(_T0.1:0.5.1)[12.4]").name;
  EXPECT_EQ(name.flags, cdh_mName_idString | cdh_mName_bodyId | cdh_mName_index);
  EXPECT_EQ(std::tuple(name.bid, name.offset, name.size), std::tuple(0x10029U, 12U, 4U));

  const orv_sAttrRef aref = name.uId.aref;
  EXPECT_EQ(std::tuple(aref.Objid, aref.Body, aref.Offset, aref.Size), std::tuple(kObject, 0x10029U, 12U, 4U));

  EXPECT_EQ(parse("_A0.1.2.3:45(_T0.1:0.5.1)").name.flags, cdh_mName_idString | cdh_mName_bodyId);
}

TEST(NameParser, RefusesMalformedNames) {
  // 18446744073709551617 is 2^64 + 1, which would wrap to a valid index of 1 in 64 bits, so the
  // range has to be judged before that can happen. The long body has v and ten segments after it,
  // eleven where ten is the limit.
  const std::pair<std::string, orv_tStatus> cases[] = {
      {"", CDH__NONAME},
      {"  ", CDH__NONAME},
      {std::string(255, ' ') + "a", CDH__NAMELEN},
      {std::string(32, 'a'), CDH__SEGLEN},
      {repeated("a-", 21), CDH__INVSYNTAX},
      {repeated(".a", 21), CDH__INVSYNTAX},
      {"_A0.1.2.3:45(v:" + repeated("a-", 9) + "a)", CDH__INVSYNTAX},
      {"-A", CDH__INVCHAR},
      {":A", CDH__INVCHAR},
      {"A--B", CDH__INVCHAR},
      {"A.", CDH__INVATTRNAME},
      {"A.[1]", CDH__INVATTRNAME},
      {"A.B[]", CDH__INVATTRINDEX},
      {"A.B[65536]", CDH__INVATTRINDEX},
      {"A.B[18446744073709551617]", CDH__INVATTRINDEX},
      {"_", CDH__INVIDCHAR},
      {"_1.2", CDH__INVIDCHAR},
      {"_O1.2.3.4:5(", CDH__INVIDCHAR},
      {"_V1.2.3.4-a", CDH__INVIDCHAR},
      {"_O1.2.3-a", CDH__INVCID},
      {"_A1.2.3.4:5(_)", CDH__INVTID},
      {"_A1.2.3.4:5(:", CDH__INVTYPENAME},
      {"_A1.2.3.4:5(v:b)[1]", CDH__INVATTRNAME},
  };
  for (const auto& [text, sts] : cases) EXPECT_EQ(parse(text).sts, sts) << text;
}

TEST(NameParser, PrintsTheStateThatMetAnInvalidCharacter) {
  const std::string aref = "_A0.1.2.3:45(";
  // The number is the state in which the parser met the character, and each one from 1 to 15
  // occurs here. "A.B[1" ends inside the index, so the character printed is the terminator; the s
  // suffix keeps that zero byte in the expected string.
  const std::pair<std::string, std::string> cases[] = {
      {"_Q1.2.3.4", "1, Q"},
      {"_O0.1.2.3:45.Data", "1, ."},
      {aref + "v-", "2, -"},
      {aref + "v:\xE5", "3, \xE5"},
      {aref + "v:b)a.b", "4, ."},
      {aref + "v:b)a[x", "5, x"},
      {aref + "v:b)a[1].", "6, ."},
      {aref + "_C", "7, C"},
      {aref + "_T0.1:0.5.1)[1]", "8, ]"},
      {aref + "_T0.1:0.5.1)[1.2.", "9, ."},
      {aref + "_T0.1:0.5.1)x", "10, x"},
      {"A B", "11,  "},
      {"A-\xD0", "12, \xD0"},
      {"A.B-C", "13, -"},
      {"A.B[1", "14, \0"s},
      {"A.B[1]C", "15, C"},
  };
  for (const auto& [text, line] : cases) {
    const Parsed parsed = parse(text);
    EXPECT_EQ(parsed.sts, CDH__INVCHAR) << text;
    EXPECT_EQ(parsed.printed, "State: " + line + "\n");
  }
}

TEST(NameParser, StaysWithinItsRecordOnRandomText) {
  const char* const pieces[] = {"a", "Name", "\xE5", "\xFF", "1", "99999", "-a",          "-",           ".a", ".",
                                ":", "[1]",  "[",    "]",    "(", ")",     "_A0.1.2.3:4", "_T0.1:0.5.1", "_X"};
  // The seed is fixed, so a text that fails comes back in the next run.
  std::mt19937 random(1);

  // One capture spans the whole loop. gtest allows no second one at the same time, so parse()
  // cannot be used inside.
  testing::internal::CaptureStdout();
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    for (unsigned count = random() % 8; count > 0; --count) {
      // About one piece in ten is repeated 25 times, which goes beyond the 20 objects, 20
      // attributes and 10 body segments that a record may count.
      text += repeated(pieces[random() % std::size(pieces)], random() % 10 == 0 ? 25 : 1);
    }

    orv_tStatus sts = 0;
    orv_sAttrRef aref;
    cdh_sParseName name;
    cdh_StringToAref(text.c_str(), &aref);
    if (cdh_ParseName(&sts, &name, orv_cNOid, text.c_str(), round % 2) == nullptr) continue;
    EXPECT_TRUE(name.nObject <= 20 && name.nBody <= 10 && name.nAttribute <= 20) << text;
  }
  testing::internal::GetCapturedStdout();
}

TEST(DerivedName, ReplacesInvalidCharacters) {
  char name[32];
  // A digit may come first. 0xE5 is kept as a letter, while 0xF0 is replaced.
  EXPECT_STREQ(cdh_StringToObjectName(name, "1 a.\xE5\xF0"), "1_a_\xE5_");

  char in_place[] = " x";
  // Without a source the name is changed in place. An invalid first character becomes O, where a
  // later one would become an underscore.
  EXPECT_STREQ(cdh_StringToObjectName(in_place, nullptr), "Ox");
}

TEST(DerivedName, CountsOnInASeries) {
  // Only the last run of digits is counted on. Leading zeros keep its width, and it grows when it
  // has to, as from 99 to 100. Thirty nines grow to 31 characters, the longest name allowed; 31
  // nines would need 32, and a refused call leaves the output as it was.
  const struct {
    std::string name;
    orv_tStatus sts;
    std::string next;
  } cases[] = {
      {"Obj009", CDH__SUCCESS, "Obj010"},
      {"A1B99", CDH__SUCCESS, "A1B100"},
      {"0", CDH__SUCCESS, "1"},
      {std::string(30, '9'), CDH__SUCCESS, "1" + std::string(30, '0')},
      {std::string(31, '9'), CDH__NAMELEN, "untouched"},
      {"Obj", CDH__NONAME, "untouched"},
  };
  for (const auto& c : cases) {
    orv_tObjName next = "untouched";
    EXPECT_EQ(cdh_NextObjectName(next, c.name.c_str()), c.sts) << c.name;
    EXPECT_EQ(next, c.next);
  }
}

TEST(DerivedName, DropsLeadingSegmentsAndSuperclasses) {
  char name[40];
  // count is the number of segments kept from the end. A count of 0, or one larger than the name
  // has, keeps the whole name.
  for (const auto& [count, expected] : {std::pair{1, "c"}, {2, "b-c"}, {3, "a-b-c"}, {20, "a-b-c"}, {0, "a-b-c"}}) {
    cdh_CutNameSegments(name, "a-b-c", count);
    EXPECT_STREQ(name, expected) << count;
  }

  cdh_SuppressSuper(name, "Super.Super.A.Super.B");
  EXPECT_STREQ(name, "A.Super.B");
  // Unlike the call before, this one drops the inner ones too, but a Super in last place stays.
  cdh_SuppressSuperAll(name, "Super.A.Super.Super.B.Super");
  EXPECT_STREQ(name, "A.B.Super");
}

}  // namespace
