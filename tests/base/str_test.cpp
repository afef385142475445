/*
 * Checks the byte-wise text helpers: change of case, comparison, copying, cutting and trimming.
 * Several tests pass the same buffer on from call to call, so the order of their lines matters.
 */
#include "base/str.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace {

TEST(Texts, ChangeCaseByTheByte) {
  char text[16];
  // The neighbours of a to z stay, and so do 0xDF and 0xFF, while 0xF7 does turn into 0xD7.
  EXPECT_STREQ(str_ToUpper(text, "`az{\xDF\xE9\xF7\xFE\xFF"), "`AZ{\xDF\xC9\xD7\xDE\xFF");
  EXPECT_STREQ(str_ToLower(text, nullptr), "`az{\xDF\xE9\xF7\xFE\xFF");
  EXPECT_EQ(str_ToLower(nullptr, "A"), nullptr);
  // The result is cut to 499 characters.
  EXPECT_EQ(cdh_Low(std::string(600, 'A').c_str()), std::string(499, 'a'));
}

TEST(Texts, CompareWithoutTheCaseBit) {
  // The order is a difference of bytes: -67 is the end of "ab" less 'C', and 32 is a blank less
  // the end. In the last case 0xE9 counts as the signed value -23.
  const struct {
    const char* s;
    const char* t;
    int order;
  } cases[] = {
      {"abc", "ABC", 0},  {"@", "`", 0},   {"\xE9", "\xC9", 0},   {"abc", "ABD", -1},
      {"ab", "abc", -67}, {"a ", "a", 32}, {"z", "_", 'Z' - '_'}, {"\xE9", "a", -23 - 'A'},
  };
  for (const auto& c : cases) EXPECT_EQ(str_NoCaseStrcmp(c.s, c.t), c.order) << c.s << ' ' << c.t;
  EXPECT_EQ(str_NoCaseStrncmp("abc", "ABD", 2), 0);
  EXPECT_EQ(str_NoCaseStrncmp("abc", "ABD", 3), -1);
}

TEST(Texts, AreTheSameNameWhenAlikeInUpperCase) {
  // Stricter than the comparison above, which takes "@" and "`" as equal.
  const struct {
    std::string_view a;
    std::string_view b;
    bool same;
  } cases[] = {
      {"Tank-Level", "TANK-level", true},
      {"\xE9t\xE9", "\xC9T\xC9", true},
      {"", "", true},
      {"@", "`", false},
      {"\xFF", "\xDF", false},
      {"Level", "Levels", false},
  };
  for (const auto& c : cases) EXPECT_EQ(orv::equal_in_upper_case(c.a, c.b), c.same) << c.a << ' ' << c.b;
}

TEST(Texts, CopyOntoThemselves) {
  char text[] = "abcdef";
  // Exactly two bytes are written and no terminator, so the old tail stays.
  EXPECT_STREQ(str_Strncpy(text, "XY", 2), "XYcdef");
  EXPECT_STREQ(str_Strcpy(text, text + 1), "Ycdef");
  // Copies 'e', 'f' and the terminator of "Ycdef" to the front.
  EXPECT_STREQ(str_Strncpy(text, text + 3, 3), "ef");
}

TEST(Texts, ShowWhereTheyWereCut) {
  // size includes the terminator, so the ten letters need 11. At 8, seven characters are left:
  // three dots and four letters. At 5 and below there is no room for dots.
  const struct {
    std::size_t size;
    int cutleft;
    const char* text;
  } cases[] = {
      {11, 1, "abcdefghij"}, {10, 0, "abcdef..."}, {8, 1, "...ghij"}, {6, 0, "ab..."}, {5, 1, "ghij"}, {1, 0, ""},
  };
  for (const auto& c : cases) {
    char text[12];
    EXPECT_EQ(str_StrncpyCutOff(text, "abcdefghij", c.size, c.cutleft), c.size < 11);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(Texts, TrimInPlace) {
  char text[] = " \t a b\r\n\v\f";
  str_trim(text, text);
  EXPECT_STREQ(text, "a b");
  str_trim(text, "   ");
  EXPECT_STREQ(text, "");
}

}  // namespace
