/*
 * Tests the helpers that give each test a node of its own and clean up after it: private
 * directories, the removal of a dead node's remains, and child processes. A child takes a named
 * lock and is ended while holding it, which leaves its file and its shared memory or semaphores
 * behind. The tests then check that the cleanup removes these and spares the rest.
 */
#include "standin/environment.h"

#include <fstream>

#include "shm/lck.h"
#include "tests/shm/shm_test.h"

namespace test {
namespace {

namespace fs = std::filesystem;

using Environment = SectionTest;

/// Leaves a named lock behind, as a process that crashes does.
ChildProcess start_lock_holder() {
  // Waiting for the output makes sure that the lock is held when the holder is returned. The child
  // then sleeps in pause(), so the destructor of the lock does not run when it is killed.
  ChildProcess holder([] {
    const orv::shm::NamedLock lock(lck_eLock_Str);
    std::puts("holding");
    pause();
  });
  EXPECT_TRUE(holder.prints("holding"));
  return holder;
}

// Without IPC_CREAT and with a size of 0, these calls look an existing section up and do not
// create one.
bool is_in_use(key_t key) { return shmget(key, 0, 0) != -1 || semget(key, 0, 0) != -1; }

TEST_F(Environment, APrivateDirectoryTakesItsSectionsWithIt) {
  std::optional<standin::PrivateDirectory> inner(std::in_place);
  const fs::path path = inner->path();
  EXPECT_NE(inner->bus_id().substr(0, 3), bus_id().substr(0, 3));
  // The holder is dropped at once, but what its lock set up is still in use, as the assertion
  // below shows.
  start_lock_holder();
  // Worked out while the directory exists, as the key is needed after the directory has gone.
  const key_t key = orv::shm::key_of(orv::shm::anchor_of((path / "orv_str_lock").string()).c_str());
  ASSERT_TRUE(is_in_use(key));

  inner.reset();

  EXPECT_FALSE(is_in_use(key));
  EXPECT_FALSE(fs::exists(path));
  // The outer directory's bus identity must be back in the environment once the inner one ends.
  EXPECT_EQ(std::getenv("ORV_BUS_ID"), bus_id());
}

TEST_F(Environment, TheRemainsOfANodeGoAndNothingElse) {
  std::ofstream{anchor("notes")};
  std::ofstream{path_of("orv_str_lock_999")};
  ChildProcess holder = start_lock_holder();
  const key_t key = orv::shm::key_of(anchor("orv_str_lock").c_str());
  EXPECT_TRUE(standin::node_is_attached());

  holder.kill();
  // The section still exists at this point; a node counts as attached through living processes,
  // not through what they leave.
  EXPECT_FALSE(standin::node_is_attached());
  standin::remove_node_remains();

  EXPECT_FALSE(is_in_use(key));
  EXPECT_THAT(std::vector<fs::path>(fs::directory_iterator(directory()), {}),
              testing::UnorderedElementsAre(anchor("notes"), path_of("orv_str_lock_999")));
}

TEST(Child, ReportsFailedExpectationsSignalsAndOutput) {
  EXPECT_EQ(run_in_child([] { ADD_FAILURE(); }).exit_code, 1);
  EXPECT_EQ(run_in_child([] { raise(SIGKILL); }).exit_code, killed_by(SIGKILL));
  // The child never ends by itself, so a wait of one millisecond must report that instead of an
  // exit code.
  EXPECT_EQ(ChildProcess([] { pause(); }).wait(std::chrono::milliseconds(1)), kStillRunning);

  const Outcome shell = run_program({"sh", "-c", "echo $GREETING >&2; exit 3"}, {"GREETING=hello"});
  EXPECT_EQ(shell.exit_code, 3);
  EXPECT_EQ(shell.output, "hello\n");
}

}  // namespace
}  // namespace test
