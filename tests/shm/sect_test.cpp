/*
 * Tests sections of shared memory that are found through anchor files, and the semaphore locks
 * placed in them. Early tests cover names and what attaching does when anchor or segment is
 * missing. The lock tests then let threads and child processes compete for one semaphore, and wait
 * until the kernel reports a blocked process before they kill, signal or remove anything. The last
 * tests use the semaphore calls directly, without a section.
 */
#include "shm/sect.h"

#include <fcntl.h>

#include <cstdlib>
#include <thread>

#include "tests/shm/shm_test.h"
#include "tests/support/wait.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using standin::ScopedVariable;
using testing::HasSubstr;

class Section : public SectionTest {
 protected:
  // The status and the created flag land in the fixture's members, so a test has to read them
  // before its next call.
  sect_sHead* alloc(sect_sHead& into, const std::string& file, size_t size, sect_mFlags flags = sect_mFlags_Create) {
    return sect_Alloc(&sts, &created, &into, size, path_of(file).c_str(), flags);
  }

  sect_sHead head{};
  orv_tStatus sts = 0;
  orv_tBoolean created = 0;
};

TEST_F(Section, NameEndsInThreeCharactersOfTheBusIdentity) {
  // The suffix takes at most four characters with its underscore. A long path is cut to 451 so
  // that the whole name stays at 455.
  const struct {
    const char* bus;
    std::string path;
    std::string name;
  } cases[] = {
      {nullptr, "/tmp/x", "/tmp/x_XXX"},
      {"12345", "/tmp/x", "/tmp/x_123"},
      {"7", "/tmp/x", "/tmp/x_7"},
      {"", "/tmp/x", "/tmp/x_"},
      {"999", std::string(500, 'a'), std::string(451, 'a') + "_999"},
  };
  for (const auto& c : cases) {
    const ScopedVariable bus("ORV_BUS_ID", c.bus);
    EXPECT_EQ(orv::shm::anchor_of(c.path), c.name);
  }
}

TEST_F(Section, NodePathLeavesRoomForGenerationAndSuffix) {
  orv_tFileName path;
  const ScopedVariable unset("TMPDIR", nullptr);
  ASSERT_TRUE(orv::shm::make_node_path(path, "orv_pool"));
  EXPECT_STREQ(path, "/tmp//orv_pool");

  // A directory of 438 characters leaves room for the eight of orv_pool but not for the nine of
  // orv_qpool, so the limit lies exactly between the two calls.
  const ScopedVariable longest("TMPDIR", std::string(438, 'd').c_str());
  EXPECT_TRUE(orv::shm::make_node_path(path, "orv_pool"));
  EXPECT_FALSE(orv::shm::make_node_path(path, "orv_qpool"));
}

TEST_F(Section, AttachesWhatIsThereAndCreatesOnlyWhenAsked) {
  enum Before { kNothing, kAnchorOnly, kSection };
  const struct {
    const char* file;
    Before before;
    size_t size;
    sect_mFlags flags;
    orv_tStatus status;
    bool created;
    char first_byte;
    bool anchor_afterwards;
    const char* logged;
  } cases[] = {
      {"missing", kNothing, 64, 0, 2, false, 0, false, "E sect_Alloc: Couldn't attach shm section size"},
      {"new", kNothing, 64, 1, 1, true, 0, true, ", size: 64"},
      {"impossible", kNothing, 0, 1, 2, false, 0, false, "shm section size: 0. Check shmmax."},
      {"present", kSection, 64, 1, 1, false, 'x', true, nullptr},
      {"small", kSection, 65, 1, 2, false, 0, true, "shm section size: 65. Check shmmax."},
      {"orphan", kAnchorOnly, 64, 0, 1, false, 0, true, nullptr},
      {"no/directory", kNothing, 64, 1, 2, false, 0, false, "open O_CREATE | O_EXCL failed errno: 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    sect_sHead earlier{};
    // The x tells an attached section from a new one, whose first byte is 0.
    if (c.before != kNothing) *static_cast<char*>(alloc(earlier, c.file, 64)->base) = 'x';
    // The anchor alone is enough to get a section even without the create flag. Its memory is then
    // fresh and zeroed while created stays false, so that flag does not prove that old contents
    // were found.
    if (c.before == kAnchorOnly) remove_segment_of(anchor(c.file));
    log.clear();

    sect_sHead section{};
    const bool attached = alloc(section, c.file, c.size, c.flags) != nullptr;

    EXPECT_EQ(sts, c.status);
    EXPECT_EQ(attached, c.status == 1);
    // A failed call must leave the head unmapped.
    EXPECT_EQ(section.flags, attached ? sect_mHead_mapped : 0);
    EXPECT_EQ(created, c.created);
    EXPECT_EQ(attached ? *static_cast<char*>(section.base) : 0, c.first_byte);
    EXPECT_EQ(fs::exists(anchor(c.file)), c.anchor_afterwards);
    EXPECT_TRUE(c.logged != nullptr ? log.contains(c.logged) : log.lines().empty());
  }
}

TEST_F(Section, HeadIsAttachedOnceAndFreedOnce) {
  // Without a head to fill, the call allocates one, which the test releases with std::free at the
  // end.
  sect_sHead* own = sect_Alloc(nullptr, &created, nullptr, 64, path_of("a").c_str(), sect_mFlags_Create);
  ASSERT_NE(own, nullptr);

  // A head that is already mapped refuses a second section and keeps its first name.
  EXPECT_EQ(alloc(*own, "b", 64), nullptr);
  EXPECT_EQ(sts, 2);
  EXPECT_EQ(own->name, anchor("a"));

  EXPECT_TRUE(sect_Free(&sts, own));
  EXPECT_EQ(sts, 1);
  EXPECT_FALSE(sect_Free(&sts, own));
  EXPECT_EQ(sts, 4);
  EXPECT_EQ(*static_cast<char*>(own->base), 0) << "the memory stays mapped";
  std::free(own);
}

TEST_F(Section, MustCreateGivesFreshMemoryAndAFreshLock) {
  auto* old_lock = static_cast<sect_sMutex*>(alloc(head, "a", 64)->base);
  sect_InitLock(nullptr, &head, old_lock);

  sect_sHead again{};
  // This switch is global, so it is set back before an assertion can leave the test early.
  sect_must_create = true;
  alloc(again, "a", 64);
  sect_must_create = false;

  ASSERT_TRUE(created);
  auto* lock = static_cast<sect_sMutex*>(again.base);
  EXPECT_EQ(lock->initialized, 0);
  // A second creation for the same anchor normally fails, so success here means the old semaphore
  // went away with the old memory.
  EXPECT_TRUE(sect_InitLock(&sts, &again, lock));
}

class SectionLock : public Section {
 protected:
  // This lies in shared memory that the children inherit mapped, so they can use the fixture's
  // pointer as it is.
  struct Shared {
    sect_sMutex lock;
    int counter;
  };

  void SetUp() override {
    shared = static_cast<Shared*>(alloc(head, "locked", sizeof(Shared))->base);

    // The lock has to outlive the process that made it.
    ASSERT_EQ(run_in_child([&] { sect_InitLock(nullptr, &head, &shared->lock); }).exit_code, 0);
  }

  void lock() { sect_Lock(nullptr, &head, &shared->lock); }
  void unlock() { sect_Unlock(nullptr, &head, &shared->lock); }

  bool waiters_become(int count) const {
    // GETNCNT counts the processes blocked until the semaphore's value rises. Polling it tells the
    // test that a child really waits, which a fixed delay could not.
    return eventually([&] { return semctl(shared->lock.semid, 0, GETNCNT) == count; });
  }

  Shared* shared = nullptr;
};

TEST_F(SectionLock, ExcludesProcessesAndThreads) {
  const auto count = [&] {
    for (int i = 0; i < 200; ++i) {
      lock();
      // Reading and writing back are separate, with an occasional yield between, so that broken
      // exclusion loses updates. Four users of 200 rounds each must give 800.
      const int seen = shared->counter;
      if (i % 20 == 0) std::this_thread::yield();
      shared->counter = seen + 1;
      unlock();
    }
  };

  // Both children are forked before the thread starts, since a fork copies the calling thread
  // alone.
  ChildProcess first(count);
  ChildProcess second(count);
  std::thread thread(count);
  count();
  thread.join();

  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(shared->counter, 800);
}

TEST_F(SectionLock, IsFreedByTheDeathOfItsHolder) {
  ChildProcess holder([&] {
    lock();
    std::puts("holding");
    pause();
  });
  ASSERT_TRUE(holder.prints("holding"));
  ChildProcess waiter([&] { lock(); });
  // The waiter has to be blocked before the holder dies; otherwise it could find the lock free and
  // prove nothing about being woken.
  ASSERT_TRUE(waiters_become(1));

  holder.kill();

  EXPECT_EQ(waiter.wait(), 0);
}

TEST_F(SectionLock, WaitOutlastsASignal) {
  lock();
  ChildProcess waiter([&] {
    lock();
    // The counter becomes 1 just before the unlock, so a wait that ended early with the signal
    // would see 0.
    EXPECT_EQ(shared->counter, 1);
  });
  ASSERT_TRUE(waiters_become(1));

  // Stopping and continuing interrupts a semaphore wait just as a handled signal does.
  waiter.signal(SIGSTOP);
  // The count drops to 0 while the child is stopped and must return to 1 after it continues, which
  // shows that the wait was taken up again.
  ASSERT_TRUE(waiters_become(0));
  waiter.signal(SIGCONT);
  ASSERT_TRUE(waiters_become(1));
  shared->counter = 1;
  unlock();

  EXPECT_EQ(waiter.wait(), 0);
}

TEST_F(SectionLock, RemovalEndsWaitersAndLateComersWithoutExitHandlers) {
  const auto take = [&] {
    // If the child ended through exit, this handler would print; the empty output expected below
    // rules that out.
    std::atexit([] { std::puts("exit handler"); });
    sect_Lock(&sts, &head, &shared->lock);
  };
  lock();
  ChildProcess waiter(take);
  ASSERT_TRUE(waiters_become(1));

  ASSERT_EQ(posix_sem_unlink(head.name), 0);

  // This child starts after the removal and fails at once, whereas the first was already asleep
  // when the semaphore vanished.
  ChildProcess late_comer(take);
  for (ChildProcess* child : {&waiter, &late_comer}) {
    EXPECT_EQ(child->wait(), 255);
    EXPECT_EQ(child->output(), "");
  }
  // Unlocking fails differently from locking: it reports the error and exits with 2.
  const Outcome release = run_in_child([&] { unlock(); });
  EXPECT_EQ(release.exit_code, 2);
  EXPECT_THAT(release.output, HasSubstr("sect_Unlock: sem_signal "));
}

TEST_F(SectionLock, SecondCreationFailsAndLeavesTheLockUsable) {
  EXPECT_FALSE(sect_InitLock(&sts, &head, &shared->lock));
  EXPECT_EQ(sts, 2);
  // Errno 17 is EEXIST on Linux: the semaphore for this anchor is already there.
  EXPECT_TRUE(log.contains("sect_InitLock: sem_init(" + anchor("locked") + "), errno: 17"));

  const Outcome fatal = run_in_child([&] { sect_InitLock(nullptr, &head, &shared->lock); });
  EXPECT_EQ(fatal.exit_code, 2);
  EXPECT_THAT(fatal.output, HasSubstr("orv bugcheck: <>, in file rt_sect"));

  // The failed attempts must not have touched the lock, so another process can still take it.
  EXPECT_EQ(run_in_child([&] { lock(); }).exit_code, 0);
}

using Semaphore = SectionTest;

int value_of(const sect_sMutex* sem) {
  // A failed query leaves -1, which cannot be taken for a count.
  int value = -1;
  posix_sem_getvalue(sem, &value);
  return value;
}

TEST_F(Semaphore, EachCreatingOpenAddsItsValue) {
  const std::string name = path_of("semaphore");
  EXPECT_EQ(posix_sem_open(name.c_str(), 0), posix_sem_cFailed);
  EXPECT_EQ(posix_sem_open(name.c_str(), O_CREAT, 0600, -1), posix_sem_cFailed);
  EXPECT_EQ(errno, EINVAL);

  // Unlike the POSIX sem_open, O_CREAT on an existing semaphore adds the given value: 2, then 2 +
  // 0, and at last 2 + 3 = 5. Opening without O_CREAT adds nothing, and closing takes nothing
  // away.
  const struct {
    int oflag;
    int value;
    int total;
  } opens[] = {{O_CREAT | O_EXCL, 2, 2}, {0, 0, 2}, {O_CREAT, 0, 2}, {O_CREAT, 3, 5}};
  for (const auto& open : opens) {
    sect_sMutex* sem = posix_sem_open(name.c_str(), open.oflag, 0600, open.value);
    ASSERT_NE(sem, posix_sem_cFailed);
    EXPECT_EQ(value_of(sem), open.total);
    posix_sem_close(sem);
  }

  EXPECT_EQ(posix_sem_open(name.c_str(), O_CREAT | O_EXCL, 0600, 1), posix_sem_cFailed);
  EXPECT_EQ(posix_sem_unlink(name.c_str()), 0);
  EXPECT_FALSE(fs::exists(name));
}

TEST_F(Semaphore, CountsUntilDestroyed) {
  sect_sMutex sem;
  ASSERT_EQ(posix_sem_init(&sem, 0, 1), 0);

  EXPECT_EQ(posix_sem_trywait(&sem), 0);
  // The count is 0 by now, so the call must return with EAGAIN instead of blocking.
  EXPECT_EQ(posix_sem_trywait(&sem), -1);
  EXPECT_EQ(errno, EAGAIN);
  EXPECT_EQ(posix_sem_post(&sem), 0);
  EXPECT_EQ(value_of(&sem), 1);
  EXPECT_EQ(posix_sem_getvalue(&sem, nullptr), -1);

  EXPECT_EQ(posix_sem_destroy(&sem), 0);
  // Waiting on a destroyed semaphore has to fail, not block.
  EXPECT_EQ(posix_sem_wait(&sem), -1);
}

}  // namespace
}  // namespace test
