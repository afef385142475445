/*
 * Feeds a command-line library tables of inputs and expected results, from single tokens up to
 * whole commands, symbols and programs. The command tests share kCommands, whose handlers report
 * back through the pointer given to dcli_cli and through their status. Parsed qualifiers and
 * defined symbols are state of the process: a qualifier is read after the dcli_cli call that
 * parsed it, and symbol tests run in child processes so that none sees another's table.
 */
#include "base/dcli.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codes.h"
#include "standin/environment.h"
#include "tests/support/child_process.h"

namespace {

using Texts = std::vector<std::string>;

// Spaces in a row separate once, but each comma ends a token, so "a,,b" has an empty middle. A '/'
// starts a new token and stays in it: "cmd/q1" gives "cmd" and "/q1".
TEST(Tokenizer, SplitsAtSeparatorsOutsideQuotes) {
  // The last three rows reach these limits: a column of 8 holds seven characters and a terminator,
  // and a fifth token is dropped.
  constexpr int kRows = 4;
  constexpr int kColumns = 8;
  const struct {
    const char* line;
    Texts tokens;
    bool keep_quotes = false;
  } cases[] = {
      {"", {}},
      {"  \"\"", {}},
      {" a  b", {"a", "b"}},
      {"a b ", {"a", "b", ""}},
      {"a,,b", {"a", "", "b"}},
      {"\"x, /y\" z", {"x, /y", "z"}},
      {"\"x y\" z", {"\"x y\"", "z"}, true},
      {"a \"\"  b", {"a", "", "b"}},
      {"a\\\" b", {"a\"", "b"}},
      {"cmd/q1 /q2=3", {"cmd", "/q1", "/q2=3"}},
      {"1234567\\\"9 a", {"1234567", "a"}},
      {"a b c d e", {"a", "b", "c", "d"}},
      {"a/b/c/d/e", {"a", "/b", "/c", "/d"}},
  };
  for (const auto& c : cases) {
    // The filler is not zero, so a token left without its terminator would run on into '?' and
    // differ.
    std::vector<char> rows(kRows * kColumns, '?');
    const int count = dcli_parse(c.line, " ,", "/", rows.data(), kRows, kColumns, c.keep_quotes);

    Texts tokens;
    for (int i = 0; i < count; ++i) tokens.emplace_back(&rows[i * kColumns]);
    EXPECT_EQ(tokens, c.tokens) << c.line;
  }
}

TEST(LineText, UpperCaseSparesQuotedText) {
  // One buffer is both input and output. Byte 0xE5 becomes 0xC5 while 0xE9 stays, and the escaped
  // quote does not end the quoted text, so c stays lower case.
  char line[] = "a\xE5\xE9 \"b\\\"c\" d";
  dcli_toupper(line, line);
  EXPECT_STREQ(line, "A\xC5\xE9 \"b\\\"c\" D");
}

TEST(LineText, WildcardsMatchAnyRunInAnyCase) {
  // As with strcmp, 0 means a match. A '*' may stand for nothing, but "*b*b*" fails below because
  // one b cannot serve twice, and '?' is an ordinary character.
  for (const char* pattern : {"ABC", "ab*", "*C", "*", "a**b*c", "abc*"})
    EXPECT_EQ(dcli_wildcard(pattern, "aBc"), 0) << pattern;
  for (const char* pattern : {"ab", "b*", "a*x*c", "*xabc", "ab*bc", "*b*b*", "a?c"}) {
    EXPECT_EQ(dcli_wildcard(pattern, "aBc"), 1) << pattern;
  }
}

TEST(LineText, ALongLineIsReadInPieces) {
  char contents[] = "ab\n\nabcde";
  std::FILE* const file = fmemopen(contents, sizeof contents - 1, "r");

  Texts lines;
  // Four bytes hold three characters, so "abcde" arrives as "abc" and "de". The return value ends
  // the loop, since an empty text is a valid line.
  for (char line[4]; dcli_read_line(line, sizeof line, file) == 1;) lines.emplace_back(line);
  std::fclose(file);
  EXPECT_EQ(lines, (Texts{"ab", "", "abc", "de"}));
}

constexpr orv_tStatus kShown = 11;
constexpr orv_tStatus kSet = 13;

/// Lists the qualifiers that it was given in the string at `given`.
orv_tStatus show(void* given, void* /*unused*/) {
  for (const char* name : {"dcli_arg1", "dcli_arg2", "/NAME", "/full"}) {
    char value[80];
    if (dcli_get_qualifier(name, value, sizeof value) != DCLI__SUCCESS) continue;
    *static_cast<std::string*>(given) += std::string(name) + "<" + value + ">";
  }
  return kShown;
}

// Both setup and settle stand before set and begin with it, so "set" must win as an exact name.
// Qualifiers differ: "/full" is ambiguous beside /fullname. The empty last row ends the table.
const dcli_tCmdTable kCommands[] = {
    {"show", show, {"dcli_arg1", "dcli_arg2", "/name", "/full", "/file", "/fullname"}},
    {"setup", nullptr, {}},
    {"settle", nullptr, {}},
    {"set", [](void*, void*) { return kSet; }, {"/on"}},
    {},
};

TEST(Command, IsDispatchedWithItsQualifiers) {
  // The last use of a qualifier counts, even without a value. A quoted "/a b" is an argument, and
  // an argument loses what follows its '=', so "x=y" is read as x. Nine qualifiers fit after the
  // command; a tenth is refused.
  const struct {
    const char* line;
    orv_tStatus sts;
    const char* given = "";
  } cases[] = {
      {"SH object /na=Motor1", kShown, "dcli_arg1<object>/NAME<Motor1>"},
      {"show/name  =  a=b", kShown, "/NAME<a=b>"},
      {"show /name=first /name", kShown, "/NAME<>"},
      {"show \"/a b\" /name=\"x/y = \\\"z\"", kShown, "dcli_arg1</a b>/NAME<x/y = \"z>"},
      {"show d x=y", kShown, "dcli_arg1<d>dcli_arg2<x>"},
      {"set/o/o/o/o/o/o/o/o/o", kSet},
      {"set/o/o/o/o/o/o/o/o/o/o", DCLI__TOOLONG},
      {" ", DCLI__NOCOMMAND},
      {"s", DCLI__COM_AMBIG},
      {"shows", DCLI__COM_NODEF},
      {"show /full", DCLI__QUAL_AMBIG},
      {"show a b c", DCLI__QUAL_NODEF},
      {"set /off", DCLI__QUAL_NODEF},
  };
  for (const auto& c : cases) {
    std::string given;
    EXPECT_EQ(dcli_cli(kCommands, c.line, &given, nullptr), c.sts) << c.line;
    EXPECT_EQ(given, c.given) << c.line;
  }
}

TEST(Command, AQualifierIsGivenOnlyIfItFits) {
  ASSERT_EQ(dcli_cli(kCommands, "set /on=abcd", nullptr, nullptr), kSet);

  // With its terminator "abcd" needs five bytes, so four are too few. The buffer starts as "old"
  // to make its emptying visible.
  char value[4] = "old";
  EXPECT_EQ(dcli_get_qualifier("/on", nullptr, 0), DCLI__SUCCESS);
  EXPECT_EQ(dcli_get_qualifier("/on", value, sizeof value), DCLI__TOOLONG);
  EXPECT_EQ(dcli_get_qualifier("/name", value, sizeof value), DCLI__QUAL_NOFOUND);
  EXPECT_STREQ(value, "");
}

/// Symbols last as long as their process, so each test takes one of its own.
void with_no_symbols(const std::function<void()>& body) {
  // Expectations in the body run in the child, so a failure there has to show in the exit code.
  const test::Outcome outcome = test::run_in_child(body);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

orv_tStatus define(const std::string& key, const char* value) {
  return dcli_define_symbol(key.c_str(), value, nullptr, nullptr);
}

TEST(Symbol, IsComputedAsAnIntegerOrAFloat) {
  const std::string long_text(400, 'x');
  // The steps build on one another: a row without an operator assigns, or counts the stored value
  // up or down, and a failed row leaves the value alone. One float operand makes the result a
  // float, while 7/2 is cut to 3. Dividing -2147483648 by -1 is refused because 2147483648 does
  // not fit in 32 bits.
  const struct {
    const char* first;
    const char* op;
    const char* second;
    orv_tStatus sts;
    std::string value;
  } steps[] = {
      {"++", nullptr, nullptr, DCLI__SYMNOTFOUND, ""},
      {"5", nullptr, nullptr, DCLI__SYMDEFINED, "5"},
      {"++", nullptr, nullptr, DCLI__SUCCESS, "6"},
      {"1.5", "+", "1", DCLI__SUCCESS, "2.500000"},
      {"--", nullptr, nullptr, DCLI__SUCCESS, "1.500000"},
      {"1e1", "*", "-2", DCLI__SUCCESS, "-20.000000"},
      {"7", "/", "2", DCLI__SUCCESS, "3"},
      {"info", "+", "1", DCLI__SYMTYPE, "3"},
      {"1", "+", nullptr, DCLI__SYNTAX, "3"},
      {"1", "%", "1", DCLI__SYNTAX, "3"},
      {"1", "/", "0", DCLI__SYNTAX, "3"},
      {"1.0", "/", "0", DCLI__SYNTAX, "3"},
      {"-2147483648", "/", "-1", DCLI__SYNTAX, "3"},
      {long_text.c_str(), nullptr, nullptr, DCLI__SUCCESS, std::string(396, 'x') + "..."},
  };
  with_no_symbols([&] {
    for (const auto& step : steps) {
      char value[orv::kSymbolSize] = "";
      EXPECT_EQ(dcli_define_symbol("n", step.first, step.op, step.second), step.sts) << &step - steps;
      dcli_get_symbol("N", value);
      EXPECT_EQ(value, step.value);
    }
  });
}

TEST(Symbol, IsFoundByAbbreviationOrIndex) {
  with_no_symbols([] {
    for (const char* key : {"motor1", "motor", "pump"}) define(key, key);

    char key[orv::kSymbolSize];
    char value[orv::kSymbolSize];
    // dcli_get_symbol wants the whole key, while dcli_get_symbol_cmd takes an abbreviation: "mo"
    // fits two keys, "P" one, and the exact "motor" beats motor1.
    EXPECT_EQ(dcli_get_symbol("p", value), DCLI__NOSYMBOL);
    EXPECT_EQ(dcli_get_symbol_cmd("mo", value), DCLI__SYMBOL_AMBIG);
    EXPECT_EQ(dcli_get_symbol_cmd("P", value), DCLI__SUCCESS);
    EXPECT_STREQ(value, "pump");
    EXPECT_EQ(dcli_get_symbol_cmd("motor", value), DCLI__SUCCESS);
    EXPECT_STREQ(value, "motor");

    EXPECT_EQ(dcli_get_symbol_by_index(2, key, value), DCLI__SUCCESS);
    EXPECT_STREQ(key, "pump");
    EXPECT_EQ(dcli_get_symbol_by_index(3, key, value), DCLI__NOSYMBOL);
    EXPECT_EQ(dcli_get_symbol_by_index(-1, key, value), DCLI__NOSYMBOL);
  });
}

TEST(Symbol, TheTableAndItsKeysAreLimited) {
  with_no_symbols([] {
    EXPECT_EQ(define(std::string(400, 'k'), "1"), DCLI__SYMNAMETOLONG);
    for (int i = 0; i < 500; ++i) ASSERT_EQ(define(std::to_string(i), "1"), DCLI__SYMDEFINED);
    // A full table refuses even a key that it already holds.
    EXPECT_EQ(define("0", "2"), DCLI__SYMTBLFULL);
  });
}

TEST(Symbol, IsSubstitutedBetweenSingleQuotes) {
  with_no_symbols([] {
    define("n", "6");

    char line[40];
    // A '#' before a quote makes the quote literal and is dropped; elsewhere it stays. An unknown
    // symbol keeps its quotes, and the unpaired one in "it's" disappears.
    EXPECT_EQ(dcli_replace_symbol("echo 'n' #'n#' a#b 'm' it's", line, sizeof line), DCLI__SUCCESS);
    EXPECT_STREQ(line, "echo 6 'n' a#b 'm' its");
    // Three bytes hold "a6" and its terminator, but not "ab6".
    EXPECT_EQ(dcli_replace_symbol("a'n'", line, 3), DCLI__SUCCESS);
    EXPECT_EQ(dcli_replace_symbol("ab'n'", line, 3), DCLI__STRLONG);
  });
}

TEST(Symbol, AllAreStoredAsCommands) {
  const standin::PrivateDirectory directory;
  const std::string file = directory.path() / "symbols";

  const test::Outcome outcome = test::run_in_child([&] {
    define("a", "say \"hi\"");
    define("b", "");
    EXPECT_EQ(dcli_store_symbols((file + "/no/such").c_str()), DCLI__NOFILE);
    // This device opens normally and fails on writing, so the error has to be noticed after the
    // open.
    EXPECT_EQ(dcli_store_symbols("/dev/full"), DCLI__NOFILE);
    EXPECT_EQ(dcli_store_symbols(file.c_str()), DCLI__SUCCESS);
    std::fflush(stdout);
  });
  EXPECT_EQ(outcome.output, "%DCLI-I-MSG, Symbols stored in " + file + "\n");

  std::ifstream stored(file);
  EXPECT_EQ(std::string(std::istreambuf_iterator(stored), {}), "define a \"say \\\"hi\\\"\"\ndefine b \"\"\n");
}

TEST(Program, ADirectoryFromTheEnvironmentIsNeverCut) {
  const std::string path(1000, 'd');
  const standin::ScopedVariable variable("orv_long", path.c_str());
  EXPECT_EQ(dcli_orv_dir("orv_long"), path + "/");
  EXPECT_STREQ(dcli_orv_dir("orv_not_set"), "");
}

TEST(Program, IsReplacedByTheFirstFlavourThatExists) {
  const standin::PrivateDirectory directory;
  const standin::ScopedVariable programs("orv_exe", directory.path().c_str());
  // The link makes "tool_gtk" a shell, so exit code 7 proves that the program ran with its
  // arguments. No "qt" flavour exists, so that call returns and the child ends with 0.
  std::filesystem::create_symlink("/bin/sh", directory.path() / "tool_gtk");

  std::string arguments[] = {"tool", "-c", "exit 7"};
  char* const argv[] = {arguments[0].data(), arguments[1].data(), arguments[2].data(), nullptr};
  EXPECT_EQ(test::run_in_child([&] { dcli_execute_flavour(argv); }).exit_code, 7);
  EXPECT_EQ(test::run_in_child([&] { dcli_execute_flavour_if_exists(argv, "qt"); }).exit_code, 0);
}

}  // namespace
