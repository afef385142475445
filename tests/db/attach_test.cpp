// Creating, attaching, locking and removing the database.
#include <sys/sem.h>
#include <sys/shm.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "tests/db/database_test.h"

namespace orv::db {
namespace {

using testing::HasSubstr;
using testing::IsSupersetOf;

using Creation = test::IsolatedTest;

TEST_F(Creation, RaisesTheCountsAndStartsTheDirectory) {
  const test::LogCapture log;
  // The log shows 2192720 for the 99'000'000 asked here, so the first size also has an upper
  // limit. The extension size is an eighth of the first: 2192720 / 8 = 274090 and 600000 / 8 =
  // 75000.
  gdb_sInit init{.nid = kRoot, .nod_oid = {7, kRoot}, .pool_isize = 99'000'000};
  orv_tStatus sts = 0;
  ASSERT_NE(gdb_CreateDb(&sts, &init), nullptr);

  EXPECT_EQ(sts, GDB__SUCCESS);
  EXPECT_THAT(log.lines(),
              IsSupersetOf({"I Objects      : 3000 : 1224000 bytes", "I Cache\t  : 2000",
                            "I Pool isize   : 2192720, esize: 274090", "I Rtdb isize   : 600000, esize: 75000"}));
  // Creation must give the lock back; otherwise the ScopeLock below would take it twice, which
  // ends the process.
  EXPECT_FALSE(gdb_LockOwned());

  const ScopeLock lock;
  const gdb_sGlobal& db = *gdbroot->db;
  EXPECT_EQ(db.dlid, (orv_tRid{1, 0x81010102}));
  EXPECT_EQ(db.subcid, (orv_tRid{1, 0x80010102}));
  EXPECT_EQ(gdbroot->my_node->nod_oid, init.nod_oid);
  EXPECT_STREQ(gdbroot->no_node->name, "******");
  EXPECT_EQ(record_at<gdb_sTouchQ>(gdbroot->my_node->cacheNode.next), &db.cacheCom);
  EXPECT_EQ(record_at<gdb_sTouchQ>(db.cacheNew.next), &db.cacheOld);

  orv_tUInt32 spare = 0;
  for (const gdb_sObject* record : list_of<gdb_sObject>(db.cacheFree.lh, offsetof(gdb_sObject, u.c.cache_ll)))
    spare += record->u.c.flags == gdb_mCo_cacheFree;
  EXPECT_EQ(spare, 2000U);
  EXPECT_EQ(db.cacheFree.lc, 2000U);
}

TEST_F(Creation, RemovalLeavesNothingAndMakesRoomForANewDatabase) {
  const auto create_and_grow = [] {
    // The call writes the counts it settled on back into init: 1000 objects become 4500.
    gdb_sInit init{.nid = kRoot, .objects = 1000, .rtdb_isize = 1'000'000};
    orv_tStatus sts = 0;
    gdb_CreateDb(&sts, &init);
    EXPECT_EQ(init.objects, 4500U);
    EXPECT_EQ(init.rtdb_isize, 1'500'000U);
    // More than the first 1'500'000, so the pool must grow and the removal has an added segment to
    // find as well.
    pool_Alloc(nullptr, gdbroot->rtdb, 2'000'000);
  };
  ASSERT_EQ(test::run_in_child(create_and_grow).exit_code, 0);

  const test::Outcome second = test::run_in_child(create_and_grow);
  EXPECT_EQ(second.exit_code, GDH__WEIRD & 0xff);
  EXPECT_THAT(second.output, HasSubstr("database lock was allready created"));

  // ftok needs the files, so the keys must be gathered before the removal deletes them.
  std::vector<key_t> keys;
  for (const auto& anchor : std::filesystem::directory_iterator(directory()))
    keys.push_back(ftok(anchor.path().c_str(), 'P'));
  gdb_UnlinkDb();

  EXPECT_TRUE(std::filesystem::is_empty(directory()));
  for (const key_t key : keys) {
    // Keys from ftok are not unique on a host, so without a separate namespace another program's
    // segment could answer.
    if (!has_ipc_namespace()) break;
    EXPECT_EQ(shmget(key, 0, 0), -1);
    EXPECT_EQ(semget(key, 0, 0), -1);
  }
  EXPECT_EQ(test::run_in_child(create_and_grow).exit_code, 0);
}

// Under the address sanitizer, a root that the second database did not free is reported as a leak.
TEST_F(Creation, OneProcessMakesADatabaseAfterAnother) {
  const test::LogCapture log;
  for (const orv_tOid node : {orv_tOid{7, kRoot}, orv_tOid{8, kRoot}}) {
    gdb_sInit init{.nid = kRoot, .nod_oid = node};
    orv_tStatus sts = 0;
    ASSERT_EQ(gdb_CreateDb(&sts, &init), gdbroot);
    EXPECT_EQ(sts, GDB__SUCCESS);
    {
      // The lock lies in the database, so this scope must end before the database is removed.
      const ScopeLock lock;
      EXPECT_EQ(gdbroot->my_node->nod_oid, node);
    }
    gdb_UnlinkDb();
  }
}

TEST_F(Creation, AttachingWithoutADatabaseFails) {
  const test::LogCapture log;
  orv_tStatus sts = 0;

  EXPECT_EQ(gdb_MapDb(&sts, nullptr, "peer"), nullptr);
  EXPECT_EQ(sts, GDH__DBLOCK);
  EXPECT_EQ(gdbroot, nullptr);
  EXPECT_TRUE(log.contains("Error mapping db lock\n"));
  EXPECT_TRUE(std::filesystem::is_empty(directory()));
}

TEST_F(Creation, AttachingToTheFilesOfADeadNodeFails) {
  const test::LogCapture log;
  orv_tStatus sts = 0;
  gdb_sInit init{.nid = kRoot};
  ASSERT_EQ(test::run_in_child([&] { gdb_CreateDb(&sts, &init); }).exit_code, 0);

  // A reboot takes the segments and the semaphore, and leaves the files.
  const std::vector<std::filesystem::path> anchors(std::filesystem::directory_iterator(directory()), {});
  gdb_UnlinkDb();
  for (const auto& anchor : anchors) std::ofstream{anchor};

  // With the files there, the attach gets further than in an empty directory and fails at the
  // layout, with GDH__REVLEVEL instead of GDH__DBLOCK.
  EXPECT_EQ(gdb_MapDb(&sts, nullptr, "peer"), nullptr);
  EXPECT_EQ(sts, GDH__REVLEVEL);
}

using Attach = DatabaseTest;

TEST_F(Attach, AnotherProcessSeesWhatIsLoadedAndWhatIsAddedWhenThePoolsGrow) {
  // Enough to make the pools grow beyond their first segments, which the segment numbers at the
  // end confirm.
  constexpr int kObjects = 12000;
  plant.add<orv_sClass_Av>("Level")->InitialValue = 2.5F;
  load();

  test::ChildProcess peer([&] {
    qcom_sQid queue{};
    ASSERT_NE(attach_anew(&sts, &queue), nullptr);
    EXPECT_EQ(queue.nid, kRoot);
    EXPECT_EQ(gdbroot->my_volume->g.vid, kRoot);
    EXPECT_STREQ(gdbroot->my_node->name, "Plant");

    const ScopeLock scope;
    const auto level = resolve("Level.InitialValue");
    EXPECT_EQ(*static_cast<float*>(vol_AttributeToAddress(&sts, &level.value())), 2.5F);

    for (int i = 0; i < kObjects; ++i) ASSERT_NE(create("Dyn:N" + std::to_string(i)), nullptr);
    *static_cast<char*>(vol_ObjectToAddress(&sts, find("Dyn:N11999"))) = 'x';
  });
  // The peer must be done before this process locks; holding the lock earlier would leave the peer
  // waiting for it.
  ASSERT_EQ(peer.wait(), 0) << peer.output();

  lock.emplace();
  const gdb_sObject& last = object("Dyn:N11999");
  EXPECT_GT(pool_uRefBits::of(reference_of(&last)).seg, 1U);
  EXPECT_GT(pool_uRefBits::of(last.u.n.body).seg, 0U);
  EXPECT_EQ(*body_at<char>(last.u.n.body), 'x');
}

TEST_F(Attach, ADirectoryOfAnotherLayoutIsRefusedAndLeftUnlocked) {
  load();
  const auto refused = [&] {
    return test::run_in_child([&] {
             EXPECT_EQ(attach_anew(&sts), nullptr);
             EXPECT_EQ(sts, GDH__REVLEVEL);
           }).exit_code == 0;
  };

  gdbroot->db->version = 6;
  EXPECT_TRUE(refused());
  EXPECT_EQ(gdbroot->db->lock_owner, 0);

  // The lock is held here, so an attach that tried to take it would hang.
  gdbroot->db->version = gdb_cVersion;
  lock.emplace();
  gdbroot->db->lock.initialized = 0;
  EXPECT_TRUE(refused());
  // Restored before the lock, still held here, is released.
  gdbroot->db->lock.initialized = 1;
}

using Lock = DatabaseTest;

TEST_F(Lock, KeepsProcessesAndTheirThreadsApart) {
  constexpr orv_tUInt32 kRounds = 2000;
  load();

  const auto count = [] {
    for (orv_tUInt32 i = 0; i < kRounds; ++i) {
      const ScopeLock scope;
      // Reading and writing are separate steps, so if two holders ever overlapped, an increment
      // could be lost and the sum would come out below 4 * 2000 = 8000. The yield invites the
      // others to run in between.
      const orv_tUInt32 before = gdbroot->db->tmocnt;
      if (i % 100 == 0) std::this_thread::yield();
      gdbroot->db->tmocnt = before + 1;
    }
  };
  const auto count_in_two_threads = [&] {
    // Joined at the end of the scope, so both threads are done when the lambda returns.
    const std::jthread other(count);
    count();
  };

  test::ChildProcess peer([&] {
    ASSERT_NE(attach_anew(&sts), nullptr);
    count_in_two_threads();
  });
  count_in_two_threads();

  ASSERT_EQ(peer.wait(), 0) << peer.output();
  EXPECT_EQ(gdbroot->db->tmocnt, 4 * kRounds);
}

TEST_F(Lock, IsFreedByTheDeathOfItsHolder) {
  load();
  test::ChildProcess holder([&] {
    attach_anew(&sts);
    gdb_ScopeLock();
    // Printed after the lock is taken, so the parent knows that the kill hits a holder; pause
    // keeps the process from ending by itself.
    std::fputs("holding\n", stderr);
    pause();
  });
  ASSERT_TRUE(holder.prints("holding"));
  holder.kill();

  lock.emplace();
  EXPECT_TRUE(gdb_LockOwned());
}

TEST_F(Lock, NestsOnlyInExclusiveModeAndIsAssertedByItsUsers) {
  load();
  expect_death(gdb_Unlock, 1, "orv assertion (gdb_LockOwned) failed");
  expect_death([] { gdb_AddVolume(nullptr, 9, 0); }, 1, "orv assertion (gdb_LockOwned) failed");

  lock.emplace();
  expect_death(gdb_Lock, GDB__LOCKCHECK, "gdb_Lock: lock was allready taken");

  // Enters exclusive mode by hand, with the lock held once. gdb_Lock then counts up to 2 and
  // gdb_Unlock back to 1, where the lock is still owned and a further unlock is refused.
  gdbroot->db->excl_owner = gdbroot->my_pid;
  gdbroot->lock_count = 1;
  gdb_Lock();
  gdb_Unlock();
  EXPECT_TRUE(gdb_LockOwned());
  expect_death(gdb_Unlock, 1, "gdbroot->lock_count > 1");

  // Leaves exclusive mode, so that the lock taken above is released in the ordinary way.
  gdbroot->db->excl_owner = 0;
  gdbroot->lock_count = 0;
}

}  // namespace
}  // namespace orv::db
