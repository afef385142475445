// The example, as scripts/run starts it.
#include <fcntl.h>
#include <sched.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <gmock/gmock.h>

#include "base/descriptor.h"
#include "standin/reserved_port.h"
#include "standin/subprocess.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"
#include "tests/support/object_values.h"
#include "tests/support/wait.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// The helpers keep no state. They take what they need from the output of the node that a test has
// started, or from /proc, so a test may run several nodes side by side.
class Tank : public IsolatedTest, public ObjectValues {
 protected:
  static ChildProcess start(std::vector<std::string> arguments = {}) {
    arguments.insert(arguments.begin(), standin::executable_beside_own("tank_node"));
    return ChildProcess::program(arguments);
  }

  /// The process id in the header of the PLC's first line under its own name.
  static pid_t plc_of(const ChildProcess& node) {
    // The line must have been printed already, so callers wait for later output first. The search
    // text is six characters long, so adding 6 lands on the first digit, and stoi stops behind the
    // last one.
    const std::string output = node.output();
    return std::stoi(output.substr(output.find("I Plc ") + 6));
  }

  /// The mbpoll command that the node has printed behind `label`.
  static std::string command(const ChildProcess& node, const std::string& label) {
    const std::string output = node.output();
    // The inner search finds the label and the outer one the first "mbpoll" behind it, so "Read"
    // and "Change" give different commands. The command ends before its line break, as it is
    // handed to a shell as it stands.
    const std::size_t begin = output.find("mbpoll", output.find(label));
    return output.substr(begin, output.find('\n', begin) - begin);
  }

  /// The child of `parent` that runs `program`, or 0.
  static pid_t child_of(pid_t parent, const std::string& program) {
    // Entries that are no process have no readable stat file, so the extraction fails and the
    // comparisons are skipped. A line that begins "4711 (tank_device) S 4710" gives 4711 for the
    // parent 4710. The kernel puts the parentheses around the name and cuts it after 15
    // characters, so a longer `program` would not match.
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
      std::ifstream stat(entry.path() / "stat");
      pid_t pid = 0;
      std::string name;
      char state = 0;
      pid_t ppid = 0;
      if (stat >> pid >> name >> state >> ppid && ppid == parent && name == "(" + program + ")") return pid;
    }
    return 0;
  }

  /// The control thread's slipped scans, as the last state line in `output` tells them.
  static int slipped(const std::string& output) {
    // In "12 slipped" behind a space, `end` is the space after the 12. The second search starts
    // one character before it, or it would find that same space, and so stops at the space before
    // the 12.
    const std::size_t end = output.rfind(" slipped");
    const std::size_t begin = output.rfind(' ', end - 1) + 1;
    return std::stoi(output.substr(begin, end - begin));
  }

  /// Waits for a state line behind the first `size` characters of the output, and gives all behind them.
  static std::string output_after(const ChildProcess& node, std::size_t size) {
    // Searching from `size` on keeps older state lines from counting. The output is read again for
    // the result, which may therefore hold more than the line waited for. It is empty if no state
    // line came in time.
    const auto has_new_state = [&] { return node.output().find("scans of", size) != std::string::npos; };
    return eventually(has_new_state) ? node.output().substr(size) : std::string();
  }

  /// The value of the environment variable `name` of `process`, or "".
  static std::string variable_of(pid_t process, const std::string& name) {
    // The entries are separated by zero bytes, not line breaks. The "=" belongs to the comparison,
    // so that a longer name with the same beginning does not match.
    std::ifstream environment("/proc/" + std::to_string(process) + "/environ");
    for (std::string entry; std::getline(environment, entry, '\0');) {
      if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
    }
    return {};
  }

  // Ask while the process is alive: its entry in /proc goes with it, so tests note the path before
  // they end a node.
  static fs::path directory_of(pid_t process) { return variable_of(process, "TMPDIR"); }

  /// Runs `body` as an operator's tool that reads and writes the database of the node that `plc` runs on: in a process
  /// of its own, in the node's namespaces, and with its `TMPDIR` and bus.
  static Outcome as_operator(pid_t plc, const std::function<void()>& body) {
    // Joining a namespace and setting variables change the calling process, so a child does both
    // and the test itself stays where it is. What fails in `body` fails in that child, which is
    // why callers check the outcome.
    return run_in_child([&] {
      // The user namespace comes first, as joining it gives the capabilities that joining an IPC
      // namespace owned by it takes.
      join_namespace(plc, "user", CLONE_NEWUSER);
      join_namespace(plc, "ipc", CLONE_NEWIPC);
      for (const char* name : {"TMPDIR", "ORV_BUS_ID"}) setenv(name, variable_of(plc, name).c_str(), 1);
      standin::check(gdh_Init("operator"), "gdh_Init");
      body();
    });
  }

  /// An ordinary user's node has a user namespace of its own as well.
  static void join_namespace(pid_t process, const std::string& kind, int type) {
    const std::string theirs = "/proc/" + std::to_string(process) + "/ns/" + kind;
    // The links name the namespaces, so equal targets mean there is nothing to join. The check is
    // needed, as setns refuses a process that enters the user namespace it is already in.
    if (fs::read_symlink(theirs) == fs::read_symlink("/proc/self/ns/" + kind)) return;

    const orv::Descriptor space(open(theirs.c_str(), O_RDONLY | O_CLOEXEC));
    // If the open failed, setns is not called, so errno tells of whichever of the two went wrong.
    if (!space || setns(space.get(), type) != 0) throw std::system_error(errno, std::generic_category(), theirs);
  }
};

TEST_F(Tank, PumpsAndStopsInOrderAtCtrlC) {
  ChildProcess node = start();
  ASSERT_TRUE(node.prints("pump on")) << node.output();
  EXPECT_THAT(node.output(), testing::HasSubstr("ruid: ")) << "what the PLC prints waits for its end";
  const fs::path directory = directory_of(plc_of(node));
  ASSERT_TRUE(fs::exists(directory));

  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();
  EXPECT_FALSE(fs::exists(directory));
}

TEST_F(Tank, LeavesThePumpOffAtItsDeviceWhenItStops) {
  const struct {
    const char* end;
    std::vector<std::string> arguments;
    // With 0 no signal is sent, and the node has to end by itself when its seconds are over.
    int signal;
  } cases[] = {
      {"Ctrl-C", {}, SIGINT},
      {"SIGTERM", {}, SIGTERM},
      {"--seconds", {"--seconds", "2"}, 0},
  };
  for (const auto& c : cases) {
    ChildProcess node = start(c.arguments);
    ASSERT_TRUE(node.prints("tank: pump coil on")) << c.end << "\n" << node.output();
    if (c.signal != 0) node.signal(c.signal);

    EXPECT_EQ(node.wait(), 0) << c.end << "\n" << node.output();
    const std::string output = node.output();
    // The last report of the device counts, not just one of them: the pump may have been switched
    // several times. There is at least one report, as the test has waited for it above.
    EXPECT_THAT(output.substr(output.rfind("tank: pump coil")), testing::StartsWith("tank: pump coil off\n"))
        << c.end << "\n"
        << output;
  }
}

TEST_F(Tank, FailsAStopThatItsDeviceMayNotHaveTaken) {
  const struct {
    const char* cause;
    // Cuts the node off from its device, by stopping the node's I/O in one case and the device's
    // process in the other.
    std::function<void(ChildProcess& node)> silence;
  } cases[] = {
      {"an emergency break",
       [](ChildProcess& node) {
         const Outcome outcome = as_operator(plc_of(node), [] { set<orv_tBoolean>("Node.EmergBreakTrue", 1); });
         ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
       }},
      {"a stalled device",
       [](ChildProcess& node) {
         const pid_t device = child_of(node.pid(), "tank_device");
         ASSERT_NE(device, 0);
         kill(device, SIGSTOP);
       }},
  };
  for (const auto& c : cases) {
    ChildProcess node = start();
    ASSERT_TRUE(node.prints("tank: pump coil on")) << c.cause << "\n" << node.output();
    // Only what is printed from here on counts, since an unknown level may also have been shown
    // earlier in the run.
    const std::size_t silenced_at = node.output().size();
    c.silence(node);
    const auto shows_unknown = [&] { return node.output().find("level    --", silenced_at) != std::string::npos; };
    ASSERT_TRUE(eventually(shows_unknown, ChildProcess::kPatience)) << c.cause << "\n" << node.output();

    node.signal(SIGINT);
    EXPECT_EQ(node.wait(), 1) << c.cause << "\n" << node.output();
    const std::string output = node.output();
    // The device never reported the coil off, so its last report is still "on". The node must then
    // exit with 1 and say so, rather than claim a stop in order.
    EXPECT_THAT(output.substr(output.rfind("tank: pump coil")), testing::StartsWith("tank: pump coil on\n"));
    EXPECT_THAT(output, testing::HasSubstr("the tank's pump coil may be left on")) << c.cause;
  }
}

TEST_F(Tank, TrustsNoLevelAndCommandsThePumpOffWhileItsIoIsStopped) {
  const struct {
    std::string flag;
    // The value that stops the I/O. The two flags work in opposite senses: 1 stops it through the
    // first, 0 through the second, and the negation starts it again.
    orv_tBoolean stopped;
  } cases[] = {
      {"Node.EmergBreakTrue", 1},
      {"orvNode-IOHandler.IOReadWriteFlag", 0},
  };
  ChildProcess node = start();
  ASSERT_TRUE(node.prints("pump on")) << node.output();

  for (const auto& c : cases) {
    const Outcome outcome = as_operator(plc_of(node), [&] {
      const auto is_known = [] { return get<orv_tBoolean>("Tank-LevelIsKnown.ActualValue") != 0; };
      const auto pumps = [&] { return is_known() && get<orv_tBoolean>("Tank-Pump.ActualValue") != 0; };
      // Both values must be up first, or finding them at 0 below would not show that the stop has
      // cleared them.
      ASSERT_TRUE(eventually(pumps, ChildProcess::kPatience));

      set(c.flag, c.stopped);
      const std::size_t stopped_at = node.output().size();
      const bool is_unknown = eventually([&] {
        return !is_known() && get<orv_tBoolean>("Tank-Pump.ActualValue") == 0 &&
               get<orv_tInt32>("Panel-LevelIsKnown.ActualValue") == 0;
      });
      const bool shows_unknown =
          eventually([&] { return node.output().find("level    --", stopped_at) != std::string::npos; });
      // Its server refuses: its registers are as the last output pass left them, the level known among them.
      const std::string panel = run_program({"sh", "-c", command(node, "Read")}).output;
      // The flag goes back before the results are checked: the last check waits for a known level,
      // and the next case uses the same node.
      set<orv_tBoolean>(c.flag, !c.stopped);

      EXPECT_TRUE(is_unknown);
      EXPECT_TRUE(shows_unknown);
      EXPECT_THAT(panel, testing::HasSubstr("Slave device or server failure"));
      EXPECT_TRUE(eventually(is_known)) << "once the I/O runs again";
    });
    EXPECT_EQ(outcome.exit_code, 0) << c.flag << "\n" << outcome.output << node.output();
  }
  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();
}

TEST_F(Tank, FollowsTheSetPointThatItsPrintedCommandWrites) {
  const standin::ReservedPort port;
  ChildProcess node = start({"--port", std::to_string(port.number())});
  ASSERT_TRUE(node.prints("scans of")) << node.output();
  // The printed command must carry the chosen port, as everything below reaches the node through
  // it.
  ASSERT_THAT(command(node, "Read"), testing::HasSubstr(std::to_string(port.number())));

  const auto registers = [&] { return run_program({"sh", "-c", command(node, "Read")}).output; };
  EXPECT_THAT(registers(), testing::HasSubstr("[2]: \t50\n"));
  EXPECT_EQ(run_program({"sh", "-c", command(node, "Change")}).exit_code, 0);

  // Only the new set-point lets the pump fill the tank that far.
  const testing::Matcher<std::string> filling = testing::ContainsRegex("0]: \t(6[5-9]|7.)\n.1]: \t1\n.2]: \t70\n");
  // Brackets are special in the expression, hence the dots in their place. A level of 68 with
  // register 1 at 1 and register 2 at 70 matches, a level of 64 does not.
  EXPECT_TRUE(eventually([&] { return filling.Matches(registers()); }, std::chrono::seconds(30))) << node.output();

  // The first node still runs and holds the port, so a second one given the same number must fail.
  EXPECT_EQ(start({"--port", std::to_string(port.number())}).wait(), 1);
  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();
}

TEST_F(Tank, RefusesAtOnceThePortOfANodeStartedWithIt) {
  // Neither PLC listens yet when both nodes look: the second would wait for the port as long as its PLC's server does.
  const standin::ReservedPort port;
  const std::vector<std::string> arguments{"--port", std::to_string(port.number())};
  ChildProcess nodes[] = {start(arguments), start(arguments)};
  // Either node may get the port, so the test waits for one to end and only then tells which of
  // them was refused.
  const auto ended = [&] { return !nodes[0].running() || !nodes[1].running(); };
  ASSERT_TRUE(eventually(ended, ChildProcess::kPatience)) << nodes[0].output() << nodes[1].output();

  ChildProcess& refused = nodes[0].running() ? nodes[1] : nodes[0];
  ChildProcess& running = nodes[0].running() ? nodes[0] : nodes[1];
  EXPECT_EQ(refused.wait(), 1);
  // The whole output is compared, so the refused node must have printed nothing else, neither a
  // state line nor a line of a PLC.
  EXPECT_EQ(refused.output(), "port " + std::to_string(port.number()) + ": Address already in use\n");
  ASSERT_TRUE(running.prints("scans of")) << running.output();
  running.signal(SIGINT);
  EXPECT_EQ(running.wait(), 0) << running.output();
}

TEST_F(Tank, TellsItsModbusClientsWhileTheLevelMayBeOld) {
  ChildProcess node = start();
  ASSERT_TRUE(node.prints("pump on")) << node.output();
  const pid_t device = child_of(node.pid(), "tank_device");
  ASSERT_NE(device, 0);
  const auto shows = [&](const char* known) {
    const auto registers = [&] { return run_program({"sh", "-c", command(node, "Read")}).output; };
    return eventually([&] { return registers().find(known) != std::string::npos; });
  };
  EXPECT_TRUE(shows("[3]: \t1\n"));

  kill(device, SIGSTOP);
  // The result is kept and checked only after the device runs again, as the last step needs its
  // answers.
  const bool is_unknown = shows("[3]: \t0\n");
  kill(device, SIGCONT);
  EXPECT_TRUE(is_unknown) << node.output();
  EXPECT_TRUE(shows("[3]: \t1\n")) << node.output();

  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();
}

TEST_F(Tank, KeepsItsControlPeriodAndStopsThePumpWhileItsDeviceStalls) {
  ChildProcess node = start();
  ASSERT_TRUE(node.prints("pump on")) << node.output();
  // Scans may have slipped while the node started, so the count at the end is compared with this
  // one and not with 0.
  const int slipped_before = slipped(node.output());
  const pid_t device = child_of(node.pid(), "tank_device");
  ASSERT_NE(device, 0);

  // Silent at first, then gone, and then a reconnection waits out its time: each of them is a wait in a scan.
  kill(device, SIGSTOP);
  const bool has_waited = node.prints("Error connecting remote socket");
  // Taken after the connection error and before the device resumes, so the state line in it was
  // printed during the stall.
  const std::string stalled = output_after(node, node.output().size());
  kill(device, SIGCONT);
  ASSERT_TRUE(has_waited) << node.output();
  ASSERT_THAT(stalled, testing::HasSubstr(" slipped")) << node.output();
  EXPECT_THAT(stalled, testing::HasSubstr("pump off"));

  const std::size_t resumed = node.output().size();
  const auto pumps = [&] { return node.output().find("pump on", resumed) != std::string::npos; };
  EXPECT_TRUE(eventually(pumps, ChildProcess::kPatience)) << node.output();
  node.signal(SIGINT);
  EXPECT_EQ(node.wait(), 0) << node.output();

  if (node.output().find("Failed to set priority") != std::string::npos) {
    // Skipping leaves the test here, so only the comparison of slipped scans is dropped. All
    // checks above have been made by then.
    GTEST_SKIP() << "real-time priority is refused, and a busy machine delays scans";
  }
  EXPECT_EQ(slipped(stalled), slipped_before) << node.output();
}

TEST_F(Tank, FailsWhenItsPlcDies) {
  ChildProcess node = start();
  ASSERT_TRUE(node.prints("scans of")) << node.output();

  kill(plc_of(node), SIGKILL);
  EXPECT_EQ(node.wait(), 1);
  EXPECT_THAT(node.output(), testing::HasSubstr("ended on SIGKILL (killed) before it was told to stop"));
}

TEST_F(Tank, ARunClearsUpAfterAKilledOneAndLeavesALiveOneAlone) {
  ChildProcess killed = start();
  ChildProcess alive = start();
  ASSERT_TRUE(killed.prints("scans of") && alive.prints("scans of"));
  // Both paths are read while both PLCs live. SIGKILL cannot be caught, so the killed node has no
  // chance to remove its directory, and the later run has to.
  const fs::path abandoned = directory_of(plc_of(killed));
  const fs::path in_use = directory_of(plc_of(alive));
  killed.kill();

  EXPECT_EQ(start({"--seconds", "1"}).wait(), 0);
  EXPECT_TRUE(eventually([&] { return !fs::exists(abandoned); }));
  EXPECT_TRUE(fs::exists(in_use));

  alive.signal(SIGTERM);
  EXPECT_EQ(alive.wait(), 0) << alive.output();
}

}  // namespace
}  // namespace test
