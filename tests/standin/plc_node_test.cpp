/*
 * Starts nodes, mostly in child processes, and checks how they share a machine: one bus has one
 * node, a start takes over or clears away what a killed one left, and a stop takes the node's own
 * directory with it. Children are used because a node depends on things that belong to a whole
 * process, such as TMPDIR, signals and the exit status. Where a child stays alive, it prints a
 * line once it is ready, and the test waits for that line before it signals, kills or starts the
 * next. Locks show who is alive, as they end with their process.
 */
#include "standin/plc_node.h"

#include <fcntl.h>
#include <mqueue.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// Keeps the node in the TMPDIR that the test has set, so that two nodes can be made to meet there.
constexpr standin::PlcNode::Options kAsGiven{.own_directory = false, .stop_on_signals = false};

void print_text(const standin::LogMessage& message) { std::printf("%s\n", message.text().c_str()); }

void ignore(const standin::LogMessage&) {}

/// As the system lists this test's processes.
std::string program_name() { return fs::read_symlink("/proc/self/exe").filename().string().substr(0, 15); }

using PlcNode = IsolatedTest;

TEST_F(PlcNode, ASecondNodeOnItsBusChangesNothingAndSaysWhoHasIt) {
  const std::string first_directory = path_of("first/");
  fs::create_directory(first_directory);
  ChildProcess first([&] {
    const standin::ScopedVariable directory("TMPDIR", first_directory.c_str());
    standin::Description plant;
    const standin::PlcNode node(plant, print_text, kAsGiven);
    std::puts("loaded");
    // Keeps the node alive, and with it the claim to the bus, until the test ends the child.
    pause();
  });
  ASSERT_TRUE(first.prints("loaded")) << first.output();

  // In the first's directory the second would replace its sections; in any other, its log queue.
  const std::string holder = " is taken by process " + std::to_string(first.pid()) + " (" + program_name() + ")";
  // Within one directory the refusal names the first three characters of the bus, which the
  // sections go by; elsewhere it names the whole bus, as the log queue does.
  const struct {
    std::string directory;
    std::string refusal;
  } cases[] = {
      {first_directory, "bus " + bus_id().substr(0, 3) + " in " + first_directory + holder},
      {path_of(""), "bus " + bus_id() + holder},
  };
  for (const auto& c : cases) {
    const standin::ScopedVariable selected("TMPDIR", c.directory.c_str());
    standin::Description plant;
    try {
      const standin::PlcNode second(plant, ignore, kAsGiven);
      ADD_FAILURE() << "a second node started in " << c.directory;
    } catch (const standin::BusTaken& refusal) {
      EXPECT_EQ(refusal.what(), c.refusal);
    }
  }

  // Another bus whose first three characters are the same has the same sections.
  const Outcome clash = run_in_child([&] {
    const standin::ScopedVariable directory("TMPDIR", first_directory.c_str());
    // For a bus "4711" this one is "47119", and both would have sections named by "471".
    const standin::ScopedVariable bus("ORV_BUS_ID", (bus_id() + "9").c_str());
    standin::Description plant;
    try {
      const standin::PlcNode second(plant, ignore, kAsGiven);
    } catch (const standin::BusTaken& refusal) {
      std::printf("%s\n", refusal.what());
    }
  });
  EXPECT_EQ(clash.output, "bus " + bus_id().substr(0, 3) + " in " + first_directory + " is taken by process " +
                              std::to_string(first.pid()) + " (" + program_name() + ")\n");

  // The refused starts must have left the first's queue in place: a line logged now still gets to
  // it.
  run_in_child([] { errh_Info("after the second"); });
  EXPECT_TRUE(first.prints("after the second")) << first.output();
}

TEST_F(PlcNode, OfTwoStartedAtOnceOnOneBusOneLoadsAndTheOtherIsRefused) {
  // The second starts later by 10 us more in each attempt, so that some meets the first while it loads.
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Both children block on reading this pipe, to which nothing is written. They go on when the
    // last copy of its writing end is closed, which gives them the end of file.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    const auto start = [&](std::chrono::microseconds lag) {
      return ChildProcess([&, lag] {
        // A child's own copy of the writing end would keep its read() waiting for good.
        close(gate[1]);
        char nothing;
        [[maybe_unused]] const ssize_t opened = read(gate[0], &nothing, 1);  // Until the gate opens for both.
        std::this_thread::sleep_for(lag);
        standin::Description plant;
        try {
          const standin::PlcNode node(plant, ignore, kAsGiven);
          std::puts("loaded");
          // The winner stays, as the other could load after it if it ended first.
          pause();
        } catch (const standin::BusTaken&) {
          std::puts("refused");
        }
      });
    };
    ChildProcess first = start(std::chrono::microseconds(0));
    ChildProcess second = start(std::chrono::microseconds(10 * attempt));
    close(gate[0]);
    close(gate[1]);

    ASSERT_TRUE(first.prints("\n") && second.prints("\n")) << first.output() << second.output();
    // The output of the two is joined in a fixed order, so either of them may be the one that
    // loaded.
    EXPECT_THAT(first.output() + second.output(),
                testing::AnyOf(testing::StrEq("loaded\nrefused\n"), testing::StrEq("refused\nloaded\n")))
        << attempt;
  }
}

TEST_F(PlcNode, TakesOverTheQueueAndTheSectionsOfAKilledOneWithoutItsLines) {
  ChildProcess killed([] {
    standin::Description plant;
    const standin::PlcNode node(plant, ignore, kAsGiven);
    std::puts("loaded");
    pause();
  });
  ASSERT_TRUE(killed.prints("loaded")) << killed.output();
  // Stopped, it cannot read the line logged next, which therefore waits in the queue when the
  // process is killed.
  killed.signal(SIGSTOP);
  run_in_child([] { errh_Info("for the killed one"); });
  killed.kill();

  const Outcome next = run_in_child([] {
    standin::Description plant;
    const standin::PlcNode node(plant, print_text, kAsGiven);
    // The child ends right after this, so the node has to hand on what is still queued before it
    // goes.
    errh_Info("for the next one");
  });
  EXPECT_EQ(next.exit_code, 0);
  EXPECT_THAT(next.output, HasSubstr("for the next one"));
  EXPECT_THAT(next.output, testing::Not(HasSubstr("for the killed one")));
}

TEST_F(PlcNode, WritesItsOwnFatalLineOnStandardErrorBeforeItEnds) {
  const Outcome outcome = run_in_child([] {
    standin::Description plant;
    const standin::PlcNode node(plant, ignore, kAsGiven);
    // `ignore` drops what the node hands on, so the text found in the output must have come
    // another way.
    errh_Fatal("the last words");
    // std::exit does not destroy `node`, so its destructor cannot be what writes the line.
    std::exit(3);
  });
  EXPECT_EQ(outcome.exit_code, 3);
  EXPECT_THAT(outcome.output, HasSubstr(" the last words\n"));
}

TEST_F(PlcNode, RefusesADirectoryThatItCannotMakeItsSectionsInAndLeavesNoLogQueue) {
  const std::string file = path_of("file");
  std::ofstream(file) << "not a directory";
  // own_directory keeps its default, by which the node makes a directory of its own within TMPDIR.
  constexpr standin::PlcNode::Options kOwnDirectory{.stop_on_signals = false};
  const struct {
    std::string directory;
    standin::PlcNode::Options options;
    std::string refusal;
  } cases[] = {
      {path_of("missing/"), kAsGiven, "TMPDIR " + path_of("missing/") + ": No such file or directory"},
      {path_of("missing/"), kOwnDirectory, "TMPDIR " + path_of("missing/") + ": No such file or directory"},
      {file, kAsGiven, "TMPDIR " + file + ": Not a directory"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = run_in_child([&] {
      const standin::ScopedVariable directory("TMPDIR", c.directory.c_str());
      standin::Description plant;
      try {
        const standin::PlcNode node(plant, ignore, c.options);
      } catch (const std::system_error& refusal) {
        std::printf("%s\n", refusal.what());
      }
    });
    EXPECT_EQ(outcome.exit_code, 0) << c.directory;
    EXPECT_EQ(outcome.output, c.refusal + "\n");
    // Without O_CREAT this finds a queue only if the failed start left one.
    const mqd_t left = mq_open(("/orvlogqueue_" + bus_id()).c_str(), O_RDONLY);
    EXPECT_EQ(left, -1) << c.directory;
    if (left != -1) mq_close(left);
  }
}

/// A node with the defaults, in a child that prints its directory and waits to be asked to stop.
ChildProcess start_own_node() {
  ChildProcess node([] {
    standin::Description plant;
    standin::PlcNode node(plant, ignore);
    // The node has pointed TMPDIR at its own directory by now, so this line tells the test where
    // that is.
    std::printf("in %s\n", std::getenv("TMPDIR"));
    if (node.wait_for_stop(std::chrono::seconds(20))) std::puts("asked to stop");
  });
  EXPECT_TRUE(node.prints("\n")) << node.output();
  return node;
}

std::string directory_of(const ChildProcess& node) {
  const std::string output = node.output();
  // "in " takes 3 characters: where the line is "in /tmp/x", it ends at 9, and 9 - 3 = 6
  // characters give "/tmp/x". The line must have been printed already, which start_own_node()
  // waits for.
  return output.substr(3, output.find('\n') - 3);
}

TEST_F(PlcNode, StopsAtASignalAndTakesItsDirectoryWithIt) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    ChildProcess node = start_own_node();
    const std::string directory = directory_of(node);
    EXPECT_THAT(directory, testing::StartsWith(path_of("orvanta.")));

    node.signal(signal);
    // A child ended by the signal itself would not return 0.
    EXPECT_EQ(node.wait(), 0) << signal;
    EXPECT_THAT(node.output(), HasSubstr("asked to stop")) << signal;
    EXPECT_FALSE(fs::exists(directory)) << signal;
  }
}

TEST_F(PlcNode, SeesAStopThatCameBeforeItLooked) {
  const Outcome outcome = run_in_child([] {
    standin::Description plant;
    standin::PlcNode node(plant, ignore);
    raise(SIGTERM);
    // No time to wait: the signal raised above must have been kept for this call.
    EXPECT_TRUE(node.wait_for_stop(std::chrono::milliseconds(0)));
  });
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
}

TEST_F(PlcNode, LeavesNoStopBehindThatWouldEndTheProgramAfterIt) {
  const Outcome outcome = run_in_child([] {
    {
      standin::Description plant;
      const standin::PlcNode node(plant, ignore);
      // Nobody waits for this signal. If it were still pending when the node gives the signals
      // back, it would end the process before exit(3).
      raise(SIGINT);
    }
    std::exit(3);
  });
  EXPECT_EQ(outcome.exit_code, 3) << outcome.output;
}

TEST_F(PlcNode, TheNextStartRemovesWhatAKilledOneLeft) {
  ChildProcess killed = start_own_node();
  const std::string abandoned = directory_of(killed);
  ChildProcess alive = start_own_node();
  // Killed only after `alive` has started, which would otherwise have removed the directory
  // itself, and the test wants `next` to do it.
  killed.kill();
  ASSERT_TRUE(fs::exists(abandoned));

  ChildProcess next = start_own_node();
  EXPECT_FALSE(fs::exists(abandoned));
  EXPECT_TRUE(fs::exists(directory_of(alive)));
}

/// A child that holds a lock on `file` until it is killed.
ChildProcess hold_lock(const std::string& file) {
  ChildProcess holder([file] {
    // Opening to read suits directories too, and flock asks for no write access. The lock lasts as
    // long as the descriptor, hence the pause() below.
    const orv::Descriptor held(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (held && flock(held.get(), LOCK_EX) == 0) std::puts("held");
    pause();
  });
  EXPECT_TRUE(holder.prints("held\n")) << holder.output();
  return holder;
}

/// Starts a node with `kAsGiven` in a child, and prints "loaded" or the refusal.
Outcome start_given_node() {
  return run_in_child([] {
    standin::Description plant;
    try {
      const standin::PlcNode node(plant, ignore, kAsGiven);
      std::puts("loaded");
    } catch (const standin::BusTaken& refusal) {
      std::printf("%s\n", refusal.what());
    }
  });
}

TEST_F(PlcNode, WaitsForNoLockOnItsDirectoryAndABoundedTimeForOneOfItsBus) {
  {
    // Any user may lock a directory that all share, such as /tmp.
    const ChildProcess holder = hold_lock(directory());
    EXPECT_EQ(start_given_node().output, "loaded\n");
  }

  const std::string bus_lock = path_of("orvlock_" + bus_id().substr(0, 3));
  // Braces, since with parentheses this would declare a stream called bus_lock and make no file.
  std::ofstream{bus_lock};
  ChildProcess holder = hold_lock(bus_lock);
  const auto start = std::chrono::steady_clock::now();
  const Outcome refused = start_given_node();
  EXPECT_EQ(refused.output, "waiting up to 5 s more for " + bus_lock + ", the lock of bus " + bus_id().substr(0, 3) +
                                "\nbus " + bus_id().substr(0, 3) + " in " + path_of("") + " is taken by process " +
                                std::to_string(holder.pid()) + " (" + program_name() + ")\n");
  // The line promises up to 5 s more, so 6 s in all mean that at least one passed before it was
  // printed.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));

  holder.kill();
  EXPECT_EQ(start_given_node().output, "loaded\n") << "once the other start has gone";
}

/// Makes `file` as one of `owner`'s; false where this user is `owner`, or may not give a file away.
bool make_file_of(const std::string& file, uid_t owner) {
  // O_EXCL makes an existing file a failure. Where only the change of owner fails, the file stays
  // behind for the caller to remove.
  const orv::Descriptor made(open(file.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  return made && owner != geteuid() && fchown(made.get(), owner, static_cast<gid_t>(-1)) == 0;
}

TEST_F(PlcNode, RefusesAtOnceALockOfItsBusThatIsNotARegularFileOfItsUser) {
  const std::string bus = bus_id().substr(0, 3);
  const std::string bus_lock = path_of("orvlock_" + bus);
  // Ends where the owner's name begins: for this user's own files any name may follow.
  const std::string refusal =
      bus_lock + ", the lock of bus " + bus + ", is not a regular file of this user's: its owner is ";
  const struct {
    const char* what;
    std::function<bool()> make;  ///< False where this user may not.
    bool held;
    std::string owner;  ///< Empty for this user.
  } cases[] = {
      {"a FIFO", [&] { return mkfifo(bus_lock.c_str(), 0600) == 0; }, false, ""},
      {"a directory", [&] { return fs::create_directory(bus_lock); }, false, ""},
      {"a link", [&] { return symlink(path_of("").c_str(), bus_lock.c_str()) == 0; }, false, ""},
      {"a held file of a user with a name", [&] { return make_file_of(bus_lock, 65534); }, true, "nobody"},
      {"a file of a user without one", [&] { return make_file_of(bus_lock, 54321); }, false, "54321"},
  };
  for (const auto& c : cases) {
    if (!c.make()) {
      std::printf("cannot make %s here\n", c.what);
      // make_file_of() may have made the file and yet failed, and the next case needs the name
      // free.
      fs::remove(bus_lock);
      continue;
    }
    // A held lock would make a start wait if the file were this user's; here the owner has to be
    // checked first.
    std::optional<ChildProcess> holder;
    if (c.held) holder.emplace(hold_lock(bus_lock));

    const Outcome outcome = run_in_child([] {
      standin::Description plant;
      const auto start = std::chrono::steady_clock::now();
      try {
        const standin::PlcNode node(plant, ignore, kAsGiven);
        std::puts("loaded");
      } catch (const std::runtime_error& refusal) {
        const bool at_once = std::chrono::steady_clock::now() - start < std::chrono::milliseconds(500);
        std::printf("%s\n%s\n", refusal.what(), at_once ? "at once" : "late");
      }
    });
    EXPECT_THAT(outcome.output,
                testing::AllOf(testing::StartsWith(refusal + c.owner), testing::EndsWith("\nat once\n")))
        << c.what;
    fs::remove(bus_lock);
  }
}

TEST_F(PlcNode, StopsAtAWriteToAPipeThatNobodyReadsOnAnyOfItsThreads) {
  const auto write_to_closed_pipe = [] {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // SIGPIPE goes to the thread that writes. A result of -1 shows that it did not end the process
    // there.
    EXPECT_EQ(write(ends[1], "x", 1), -1);
    close(ends[1]);
  };
  enum class Writer { kWaitingThread, kThreadBeforeTheWait, kThreadDuringTheWait };
  for (const Writer writer : {Writer::kWaitingThread, Writer::kThreadBeforeTheWait, Writer::kThreadDuringTheWait}) {
    const Outcome outcome = run_in_child([&] {
      standin::Description plant;
      standin::PlcNode node(plant, ignore);
      std::optional<std::thread> other;
      if (writer == Writer::kWaitingThread) write_to_closed_pipe();
      if (writer != Writer::kWaitingThread) other.emplace(write_to_closed_pipe);
      // The thread has ended before the wait begins, so its signal cannot be picked up from it any
      // more.
      if (writer == Writer::kThreadBeforeTheWait) other->join();
      EXPECT_TRUE(node.wait_for_stop(std::chrono::seconds(10)));
      if (writer == Writer::kThreadDuringTheWait) other->join();
    });
    EXPECT_EQ(outcome.exit_code, 0) << static_cast<int>(writer) << outcome.output;
  }
}

TEST_F(PlcNode, AStartThatCannotWriteItsClaimSaysSoAndLeavesNothing) {
  const std::string full = path_of("full/");
  fs::create_directory(full);
  const Outcome outcome = run_in_child([&] {
    // A file system of one page, which a file fills, in a mount namespace that goes with the child.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", full.c_str(), "tmpfs", 0, "size=4k") != 0) {
      // Mounting takes rights that the user may lack; the test is then skipped, not failed.
      std::puts("no mount");
      return;
    }
    const orv::Descriptor filler(open((full + "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    const std::string page(4096, 'x');
    while (write(filler.get(), page.data(), page.size()) > 0) continue;

    const standin::ScopedVariable directory("TMPDIR", full.c_str());
    standin::Description plant;
    try {
      const standin::PlcNode node(plant, ignore);
      std::puts("loaded");
    } catch (const std::system_error& refusal) {
      std::printf("%s\n", refusal.what());
    }
    // The filler alone may be left: the directory made for the node has to go when its claim
    // fails.
    for (const fs::directory_entry& entry : fs::directory_iterator(full))
      std::printf("left %s\n", entry.path().filename().c_str());
  });
  if (outcome.output == "no mount\n") GTEST_SKIP() << "no file system can be mounted here";
  EXPECT_THAT(outcome.output, testing::StartsWith("cannot write " + full + "orvanta."));
  EXPECT_THAT(outcome.output, testing::EndsWith("/claim: No space left on device\nleft filler\n"));
}

TEST_F(PlcNode, AClaimIsWrittenWholeBeforeItTakesItsName) {
  // What has the name already is replaced, not written through: written in place, a claim would show a start that
  // removes abandoned directories an empty one, which nobody holds yet.
  standin::PrivateDirectory own;
  const std::string other = path_of("other");
  std::ofstream(other) << "another file";
  // The claim shares its file with `other`, so a write in place would show up there.
  fs::create_hard_link(other, own.path() / "claim");

  own.claim();
  std::string claimed;
  std::string kept;
  std::getline(std::ifstream(own.path() / "claim"), claimed);
  std::getline(std::ifstream(other), kept);
  EXPECT_EQ(claimed, own.bus_id());
  EXPECT_EQ(kept, "another file");
}

TEST_F(PlcNode, TheNextStartRemovesAKilledOnesDirectoryWhoseClaimCannotBeRead) {
  // An empty claim and one that is a directory both yield no bus to read. What keeps a directory
  // is the lock on its claim, as the third case shows with an equally empty one.
  const struct {
    const char* directory;
    std::function<void(const std::string& claim)> make;
    bool held;
  } cases[] = {
      {"orvanta.empty1", [](const std::string& claim) { std::ofstream{claim}; }, false},
      {"orvanta.nodir1", [](const std::string& claim) { fs::create_directory(claim); }, false},
      {"orvanta.alive1", [](const std::string& claim) { std::ofstream{claim}; }, true},
  };
  // Keeps the locks held until after the checks.
  std::vector<ChildProcess> holders;
  for (const auto& c : cases) {
    fs::create_directory(path_of(c.directory));
    c.make(path_of(c.directory) + "/claim");
    if (c.held) holders.push_back(hold_lock(path_of(c.directory) + "/claim"));
  }

  const ChildProcess next = start_own_node();
  for (const auto& c : cases) EXPECT_EQ(fs::exists(path_of(c.directory)), c.held) << c.directory;
}

}  // namespace
}  // namespace test
