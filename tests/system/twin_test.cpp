// Two nodes, each with its PLC process, and the relay between them.
#include <sys/socket.h>

#include <thread>

#include "standin/twin_relay.h"
#include "tests/support/child_process.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

using namespace std::chrono_literals;

// The passive twin has this version in both runs of the suite. The active one has it in the first
// run only.
constexpr orv_tTime kLoadVersion{1'700'000'000, 0};

/// Thread A of counting_plc mirrors its count. B has no packet, and so counts by itself on both nodes.
class Twin : public RunningNode {
 public:
  Twin(orv::Descriptor link, orv_eRedundancyState role, orv_tTime version) {
    describe_counting();
    plant.node()->RedundancyState = role;
    plant.node()->CurrentVersion = version;

    // The packet lists the count of thread A alone, so that is what passes between the twins.
    packet = plant.add<orv_sClass_RedcomPacket>("Node-Plc-A-Packet");
    packet->Prio = 3;
    packet->Hierarchies[0] = kCountingThreads[0].count;

    watchdog = plant.add<orv_sClass_CycleSup>("Node-Plc-A-Watchdog");
    watchdog->MaxDelay = 1;

    // The objects are described before the node is loaded from them. The relay comes last and, as
    // a member of the derived class, goes before the node does.
    load();
    relay_.emplace(std::move(link));
  }

  standin::Object<orv_sClass_RedcomPacket> packet;
  standin::Object<orv_sClass_CycleSup> watchdog;

 private:
  std::optional<standin::TwinRelay> relay_;
};

/// The parameter is the load version of the active twin.
class Twins : public IsolatedTest, public testing::WithParamInterface<orv_tTime> {
 protected:
  // At 5 ms a scan, counting to a million takes well over an hour. A passive count above it can
  // therefore only have come from the active twin.
  static constexpr orv_tInt32 kFirstCount = 1'000'000;

  /// Runs until the other end of `lifeline` is closed.
  static void be_active_twin(orv::Descriptor link, const orv::Descriptor& lifeline) {
    const standin::PrivateDirectory directory;
    Twin twin(std::move(link), orv_eRedundancyState_Active, GetParam());
    twin.set("Counts-A.InitialValue", kFirstCount);
    twin.run("counting_plc", "Plc");
    EXPECT_TRUE(twin.keeps_counting("A"));
    std::puts("running");
    // Output to a pipe is buffered, and the parent waits for this word, so it must be flushed
    // before the process blocks below.
    std::fflush(stdout);

    char ignored = 0;
    recv(lifeline.get(), &ignored, 1, 0);
    twin.handshake().terminate();
  }

  static std::pair<orv::Descriptor, orv::Descriptor> connected_sockets() {
    int ends[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    return {orv::Descriptor(ends[0]), orv::Descriptor(ends[1])};
  }
};

TEST_P(Twins, ThePassiveOneMirrorsAndTakesOverOnThePeriod) {
  auto link = connected_sockets();
  auto lifeline = connected_sockets();
  ChildProcess active([&] { be_active_twin(std::move(link.second), lifeline.second); });
  ASSERT_TRUE(active.prints("running")) << active.output();

  Twin passive(std::move(link.first), orv_eRedundancyState_Passive, kLoadVersion);
  passive.run("counting_plc", "Plc");
  EXPECT_TRUE(eventually([&] { return passive.count_of("A") > kFirstCount; }));
  EXPECT_TRUE(passive.keeps_counting("A"));
  // The thread's own scan counter stays at 0 while its count goes up, so the values were mirrored
  // and not counted here.
  EXPECT_EQ(passive.threads[0]->Count, 0U);
  EXPECT_EQ(passive.packet->TableVersion, kLoadVersion);
  EXPECT_EQ(passive.packet->PacketSize, 28U);
  EXPECT_EQ(passive.logged("Redundance init, %PLC-E-REDUCONFIG"), 1);

  // Ends the blocking recv in the child, which then terminates its PLC and exits.
  shutdown(lifeline.first.get(), SHUT_RDWR);
  EXPECT_EQ(active.wait(), 0) << active.output();

  // The silence is the test: 300 periods, and more than the watchdog allows.
  std::this_thread::sleep_for(1500ms);
  // Both are read after the silence, so the checks below compare only what the takeover itself
  // adds.
  const orv_tInt32 last_mirrored = passive.count_of("A");
  const orv_tUInt32 delays = passive.watchdog->DelayCount;

  passive.plant.node()->RedundancyState = orv_eRedundancyState_Active;
  EXPECT_TRUE(eventually([&] { return passive.count_of("A") > last_mirrored + 5; }));
  passive.handshake().stop();
  // The silence lasted 300 periods. Had the thread tried to catch up on them, they would show here
  // as slips and exceed the limit.
  EXPECT_LT(passive.threads[0]->SlipCount, 200U);
  EXPECT_EQ(passive.watchdog->DelayCount, delays);
}

INSTANTIATE_TEST_SUITE_P(, Twins, testing::Values(kLoadVersion, orv_tTime{1'600'000'000, 0}), [](const auto& row) {
  return row.param == kLoadVersion ? "OfOneVersion" : "OfDifferentVersions";
});

}  // namespace
}  // namespace test
