/*
 * Checks named locks against the System V semaphores and segments behind them, not just against
 * the statuses the calls return. The fixture works out the anchor's path once, and tests use it to
 * reach kernel objects directly. Since the lock table is global to the process, the destructor
 * unlinks the lock so that one test's entry does not reach the next.
 */
#include "shm/lck.h"

#include <fstream>
#include <thread>

#include "tests/shm/shm_test.h"

namespace test {
namespace {

using orv::shm::NamedLock;

class NamedLocks : public SectionTest {
 protected:
  ~NamedLocks() override { status_of(lck_Unlink); }

  static orv_tStatus status_of(void (*call)(orv_tStatus*, lck_eLock), lck_eLock lock = lck_eLock_Time) {
    // Starting at -1 keeps a call that writes no status from passing for one of the expected 0, 1
    // or 2.
    orv_tStatus sts = -1;
    call(&sts, lock);
    return sts;
  }

  int ask_semaphore(int question) const { return semctl(semaphore_of(time_anchor), 0, question); }

  const std::string time_anchor = anchor("orv_time_lock");
};

TEST_F(NamedLocks, AreCreatedOnceAndSharedByAllProcesses) {
  // The creator has exited by the time the count is read, so the semaphore must outlive it.
  ASSERT_EQ(run_in_child([] { EXPECT_EQ(status_of(lck_Create), 1); }).exit_code, 0);
  EXPECT_EQ(ask_semaphore(GETVAL), 1);

  ASSERT_EQ(status_of(lck_Create), 1);
  const void* base = lck_locksect[lck_eLock_Time]->base;
  EXPECT_EQ(status_of(lck_Create), 1);
  EXPECT_EQ(lck_locksect[lck_eLock_Time]->base, base);

  {
    const NamedLock lock(lck_eLock_Time);
    EXPECT_EQ(ask_semaphore(GETVAL), 0);
  }
  EXPECT_EQ(ask_semaphore(GETVAL), 1);
}

TEST_F(NamedLocks, CanBeCreatedAgainAfterUnlinkAndDelete) {
  for (const auto call : {lck_Create, lck_Unlink, lck_Delete}) EXPECT_EQ(status_of(call, lck_eLock__), 0);
  for (const auto call : {lck_Unlink, lck_Delete}) EXPECT_EQ(status_of(call), 0);

  ASSERT_EQ(status_of(lck_Create), 1);
  EXPECT_EQ(status_of(lck_Unlink), 1);
  EXPECT_EQ(lck_locksect[lck_eLock_Time], nullptr);
  EXPECT_FALSE(standin::node_is_attached());

  ASSERT_EQ(status_of(lck_Create), 1);
  // The ids are looked up before lck_Delete, because the anchor that leads to them is gone
  // afterwards.
  const int segment = segment_of(time_anchor);
  const int semaphore = semaphore_of(time_anchor);
  EXPECT_EQ(status_of(lck_Delete), 1);
  EXPECT_EQ(lck_locksect[lck_eLock_Time], nullptr);
  EXPECT_FALSE(std::filesystem::exists(time_anchor));
  shmid_ds ignored;
  EXPECT_EQ(shmctl(segment, IPC_STAT, &ignored), -1);
  EXPECT_EQ(semctl(semaphore, 0, GETVAL), -1);

  EXPECT_EQ(status_of(lck_Create), 1);
}

TEST_F(NamedLocks, AnAnchorWithoutItsSectionGetsALockOfItsOwn) {
  // In a private namespace this is semaphore 0, which a zero-filled handle names.
  sect_sMutex foreign;
  ASSERT_EQ(posix_sem_init(&foreign, 0, 1), 0);
  std::ofstream{time_anchor};

  {
    // Nothing has called lck_Create here, so the guard itself has to set the lock up.
    const NamedLock lock(lck_eLock_Time);
    EXPECT_EQ(ask_semaphore(GETVAL), 0);
    EXPECT_EQ(semctl(foreign.semid, 0, GETVAL), 1);
  }
  posix_sem_destroy(&foreign);
}

TEST_F(NamedLocks, AFailedCreationLeavesNoEntry) {
  ASSERT_EQ(run_in_child([] { status_of(lck_Create); }).exit_code, 0);
  // With the segment gone but the semaphore left, creation starts on fresh memory and then
  // collides.
  remove_segment_of(time_anchor);

  EXPECT_EQ(status_of(lck_Create), 2) << "the old semaphore is in the way";
  EXPECT_EQ(lck_locksect[lck_eLock_Time], nullptr);

  const standin::ScopedVariable too_long("TMPDIR", std::string(600, 'd').c_str());
  EXPECT_EQ(status_of(lck_Create), 2);
  EXPECT_EQ(run_in_child([] { const NamedLock lock(lck_eLock_Time); }).exit_code, 2);
}

TEST_F(NamedLocks, ThreadsMayRaceToBeTheFirstUser) {
  int counter = 0;
  const auto count = [&] {
    for (int i = 0; i < 100; ++i) {
      const NamedLock lock(lck_eLock_Time);
      // A plain int loses increments if the guard fails to exclude the other thread, leaving less
      // than 200.
      ++counter;
    }
  };

  std::thread other(count);
  count();
  other.join();

  EXPECT_EQ(counter, 200);
}

}  // namespace
}  // namespace test
