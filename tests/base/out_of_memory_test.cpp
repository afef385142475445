// The command and file calls when the heap runs out on the way.
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/files.h"
#include "base/name_parser.h"
#include "base/types.h"
#include "tests/support/heap_shortage.h"

namespace {

// Set back to 0 before a run that is to be judged, so that it shows whether the command was
// carried out.
int commands_run = 0;

orv_tStatus run_command(void* /*userdata1*/, void* /*userdata2*/) {
  ++commands_run;
  return DCLI__SUCCESS;
}

// An empty string ends the list of qualifiers, and an entry with an empty name ends the table.
const dcli_tCmdTable kCommands[] = {
    {"SHOW", &run_command, {"dcli_arg1", "/LONGQUALIFIERNAME", ""}},
    {"", nullptr, {""}},
};

TEST(HeapShortage, EachCallGivesItsFailureAtEveryAllocationThatFails) {
  orv_tFileName path, dev, dir, file, type;
  int version = 0;
  char line[200];
  char name[sizeof(orv_tObjName)];
  // The texts are long so that strings made from them need the heap and there is something to
  // fail. shortage is the result expected when that happens. The wildcard call gives no status of
  // its own, so its result is cast, and 1 is the answer expected of it.
  const struct {
    const char* name;
    std::function<orv_tStatus()> call;
    orv_tStatus shortage;
  } cases[] = {
      {"translate",
       [&] { return dcli_translate_filename(path, "[directory.with.long.names]and_a_long_file_name.txt"); },
       DCLI__NOMEMORY},
      {"parse",
       [&] { return dcli_parse_filename("/a/directory/with/long/names/file.type", dev, dir, file, type, &version); },
       DCLI__NOMEMORY},
      {"default name", [&] { return dcli_get_defaultfilename("/a/directory/with/long/names/file", path, ".type"); },
       DCLI__NOMEMORY},
      {"replace",
       [&] { return dcli_replace_symbol("a long command line with an 'undefined_symbol_name' in it", line, 200); },
       DCLI__NOMEMORY},
      {"command",
       [] {
         return dcli_cli(kCommands, "show a_long_argument_value /longqualifiername=a_long_value", nullptr, nullptr);
       },
       DCLI__NOMEMORY},
      {"wildcard", [] { return orv_tStatus(dcli_wildcard("*long*pattern*", "a long name that fits the pattern")); }, 1},
  };
  for (const auto& c : cases) {
    commands_run = 0;
    // A run with enough memory comes first and supplies the status and the number of command runs
    // to compare with.
    const orv_tStatus normal = c.call();
    const int normal_runs = commands_run;
    commands_run = 0;
    // The callback judges a run that fell short and sets the count back, so what remains
    // afterwards comes from the time after the last shortage and must equal normal_runs.
    const orv_tStatus sts = test::fail_each_allocation(c.call, [&](orv_tStatus short_sts, long allocations) {
      EXPECT_EQ(short_sts, c.shortage) << c.name << " after " << allocations;
      EXPECT_EQ(commands_run, 0) << c.name << ": a command that could not be read ran";
      commands_run = 0;
    });
    EXPECT_EQ(sts, normal) << c.name;
    EXPECT_EQ(commands_run, normal_runs) << c.name;
  }

  // The next name of a series needs no heap at all, even one too long for a string to hold without it, and even when
  // it is counted on in place.
  std::strcpy(name, "ConveyorSection99");
  // Lives to the end of the test, so the name is written before it. has_struck() must still be
  // false after the call.
  const test::HeapShortage shortage;
  EXPECT_EQ(cdh_NextObjectName(name, name), CDH__SUCCESS);
  EXPECT_STREQ(name, "ConveyorSection100");
  EXPECT_FALSE(shortage.has_struck());
}

}  // namespace
