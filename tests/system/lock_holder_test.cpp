// A PLC process beside an application that hangs, and then dies, with the database lock held.
#include "tests/support/child_process.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

class LockHolder : public SystemTest {
 protected:
  /// Looks at the threads' bodies, as a read by name would wait for the lock. Both threads go past the supervision that
  /// they do once a second.
  [[nodiscard]] bool scans_go_on() const {
    constexpr orv_tUInt32 kScans = 250;
    const orv_tUInt32 first = threads[0]->Count + kScans;
    const orv_tUInt32 second = threads[1]->Count + kScans;
    return eventually([&] { return threads[0]->Count > first && threads[1]->Count > second; },
                      std::chrono::seconds(30));
  }
};

TEST_F(LockHolder, HoldsUpNoScanAndFreesTheLockByItsDeath) {
  describe_counting();
  load();
  run("counting_plc", "Plc");
  ASSERT_TRUE(eventually([&] { return node->status_of(errh_eAnix_plc1) == ORV__SRUN; }));

  ChildProcess holder = ChildProcess::program({standin::executable_beside_own("lock_holder")});
  ASSERT_TRUE(holder.prints("holding")) << holder.output();
  EXPECT_TRUE(scans_go_on());

  holder.kill();
  EXPECT_TRUE(keeps_counting("A"));
  EXPECT_TRUE(keeps_counting("B"));

  // The PLC process needs the lock to undo its links.
  handshake().stop();
  EXPECT_EQ(get<orv_tInt32>("Counts-A.InitialValue"), count_of("A"));
}

}  // namespace
}  // namespace test
