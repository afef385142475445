// What the process and its threads do before the first scan, and the values that outlast a restart.
#include "plc/process.h"

#include "plc/saved_values.h"
#include "plc/scan_thread.h"
#include "tests/plc/plc_test.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

using StartUp = PlcTest;

// Twenty-five threads are described, and the twenty listed end at index 19. The node that is no
// thread is added first and must not take slot 0.
TEST_F(StartUp, TakesItsSettingsAndListsTwentyThreads) {
  process_object->SubscriptionInterval = 1.0625F;
  plant.add<orv_sNodeHier>("Node-Plc-NotAThread");
  for (int i = 0; i < 25; ++i) add_thread("T" + std::to_string(i));
  const auto fresh = plant.add<orv_sClass_initstep>("Fresh");
  const auto under_way = plant.add<orv_sClass_initstep>("UnderWay");
  // This step is already under way, so the initialisation must leave its Status alone.
  under_way->StatusInit = 1;
  prepare();
  // prepare() has run init_plc once and cleared the log, so this second call supplies the line
  // expected below. 1.0625 lies halfway between two values of three decimals and is printed as
  // 1.062.
  ASSERT_EQ(orv::plc::init_plc(&process), PLC__SUCCESS);

  EXPECT_THAT(log.lines(), ElementsAre("I Setting subscription defaults to 1.062 seconds"));
  EXPECT_EQ(process_object->PlcThreadObjects[0], threads[0].object.oid());
  EXPECT_EQ(process_object->PlcThreadObjects[19], threads[19].object.oid());
  EXPECT_STREQ(process.nodeName, "Plant:Node");
  EXPECT_EQ(process.base.ai_a.p, nullptr);
  EXPECT_TRUE(fresh->Status[0] && fresh->StatusInit);
  EXPECT_FALSE(under_way->Status[0]);
}

// Opening a device can need the rights of root, so the switch has to come after "io init". The
// program's initialisation and the first read already run as user 77.
TEST_F(StartUp, OpensTheDevicesBeforeItLeavesRoot) {
  TestThread& thread = add_thread("A");
  process_object->ChgCount = 3;
  users.orvp = 77;
  prepare();

  orv::plc::start_io(thread);
  EXPECT_THAT(trace, ElementsAre("io init", "become 77", "init 0", "read"));
  EXPECT_EQ(thread.plc_io_ctx->RelativVector, 1);
}

TEST_F(StartUp, ChoosesTheUserAndOutlivesARefusal) {
  // The real user is 0 and there is no orvp, so become() is not called.
  orv::plc::leave_root();
  EXPECT_THAT(trace, testing::IsEmpty());

  // With both at hand, the real user 1000 goes before orvp with 77. The refusal is logged, and the
  // call still returns.
  users.real = 1000;
  users.orvp = 77;
  users.error = EPERM;
  orv::plc::leave_root();
  EXPECT_THAT(trace, ElementsAre("become 1000"));
  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("E Unable to switch to user 1000, %ERRNO-")));
}

TEST_F(StartUp, AFailedIoInitRulesOutAllPassesButNotTheCode) {
  TestThread& thread = add_thread("A");
  thread.rack->InitStatus = IO__ERRDEVICE;
  prepare();

  orv::plc::start_io(thread);
  EXPECT_TRUE(log.contains("E Failed to inititalize io, %IO-F-ERRDEVICE"));
  EXPECT_THAT(log.statuses(), ElementsAre(PLC__ERRINITIO));
  EXPECT_EQ(io_handler->IOReadWriteFlag, 0U);

  orv::plc::start_periods(thread);
  // Setting the flag by hand does not bring the passes back: the failed initialisation also holds
  // for the thread itself.
  io_handler->IOReadWriteFlag = 1;
  EXPECT_THAT(scan(thread), ElementsAre("code"));

  // std::exchange leaves null, so the fixture's destructor does not close the context again.
  // Without a context, an emergency break must not swap either.
  io_close(std::exchange(thread.plc_io_ctx, nullptr));
  plant.node()->EmergBreakTrue = 1;
  EXPECT_THAT(scan(thread), ElementsAre("code"));
}

using SavedValues = PlcTest;

TEST_F(SavedValues, OutlastARestartForNumbersOnly) {
  const struct {
    std::string name;
    orv_tCid cid;
    bool kept;
  } kinds[] = {{"Av", orv_eClass_Av, true},  {"Iv", orv_eClass_Iv, true},    {"Dv", orv_eClass_Dv, true},
               {"Ai", orv_eClass_Ai, true},  {"Ao", orv_eClass_Ao, true},    {"Di", orv_eClass_Di, true},
               {"Do", orv_eClass_Do, true},  {"Ii", orv_eClass_Ii, true},    {"Io", orv_eClass_Io, true},
               {"Sv", orv_eClass_Sv, false}, {"ATv", orv_eClass_ATv, false}, {"DTv", orv_eClass_DTv, false}};
  plant.add<orv_sClass_Po>("WithoutInitialValue");
  for (const auto& kind : kinds) plant.add<char>(kind.name, {.cid = kind.cid});
  prepare();

  // Each signal gets its class identity as its value, so a mix-up between kinds would show.
  // Zeroing ActualValue in between proves that set_values brings it back from InitialValue; for
  // the last three kinds both stay 0.
  for (const auto& kind : kinds) set(kind.name + ".ActualValue", kind.cid);
  orv::plc::save_values(&process);
  for (const auto& kind : kinds) set(kind.name + ".ActualValue", 0);
  orv::plc::set_values(&process);

  for (const auto& kind : kinds) {
    EXPECT_EQ(get<orv_tUInt32>(kind.name + ".InitialValue"), kind.kept ? kind.cid : 0) << kind.name;
    EXPECT_EQ(get<orv_tUInt32>(kind.name + ".ActualValue"), kind.kept ? kind.cid : 0) << kind.name;
  }
}

TEST_F(SavedValues, OfBlocksStayWithinTheirArea) {
  using Input = orv::BlockSignal<orv_sClass_Bi, orv_tInt16, 3>;
  using Output = orv::BlockSignal<orv_sClass_Bo, orv_tInt32, 2>;
  plant.classes.define_block_signal<Input>("BiInt3", 0x00100008);
  plant.classes.define_block_signal<Output>("BoInt2", 0x00100010);
  const auto input = plant.add<Input>("In");
  const auto output = plant.add<Output>("Out");
  output->InitialValue[0] = 5;
  output->InitialValue[1] = 6;
  prepare();

  orv::plc::set_values(&process);
  EXPECT_THAT(process.base.bo_a.as<orv_tInt32>(), ElementsAre(5, 6));

  std::ranges::fill(process.base.bi_a.as<orv_tInt16>(), 9);
  // Only the entry at index 1 is overwritten, and only the element at index 1 keeps its 0; its
  // neighbours are saved as 9.
  process.base.bi_isize.as<orv_tUInt64>()[1] = 0xFFFFFFFF'00000002;
  orv::plc::save_values(&process);
  EXPECT_THAT(input->InitialValue, ElementsAre(9, 0, 9));
}

}  // namespace
}  // namespace test
