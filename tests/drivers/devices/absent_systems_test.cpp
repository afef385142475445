/*
 * Calls I/O methods whose device systems are absent, and checks that they still give a definite
 * status. One test walks the method tables and calls each entry with null pointers, through the
 * signature that its name implies. The other takes a USB card through init and close without its
 * board being found.
 */
#include "drivers/method_table.h"
#include "tests/drivers/devices/device_test.h"

namespace test {
namespace {

/// Calls a method that needs no records, by the signature that its name promises.
orv_tStatus call(const orv_sMethodBinding& entry) {
  const std::string_view name = entry.MethodName;
  // The cast has to fit the method, since a wrong one would call a function with the wrong number
  // of arguments. A name with neither prefix is taken for a card method with four arguments.
  if (name.starts_with("IoAgent")) return entry.Method.as<io_tAgentMethod>()(nullptr, nullptr);
  if (name.starts_with("IoRack")) return entry.Method.as<io_tRackMethod>()(nullptr, nullptr, nullptr);
  return entry.Method.as<io_tCardMethod>()(nullptr, nullptr, nullptr, nullptr);
}

TEST(AbsentSystems, EveryMethodGivesTheStatusOfItsClass) {
  const std::pair<const orv_sMethodBinding*, orv_tStatus> cases[] = {
      {orv_gEpl_MN_IoMethods, IO__RELEASEBUILD},
      {orv_gEpl_Module_IoMethods, IO__SUCCESS},
      {orv_gEpl_CNServer_IoMethods, IO__RELEASEBUILD},
      {orv_gEpl_CNServerModule_IoMethods, IO__SUCCESS},
      {orv_gHilscher_cifX_Master_IoMethods, IO__RELEASEBUILD},
      {orv_gHilscher_cifX_Module_IoMethods, IO__RELEASEBUILD},
      {orv_gHilscher_cifX_PnController_IoMethods, IO__RELEASEBUILD},
      {orv_gNodave_PLC_IoMethods, IO__RELEASEBUILD},
      {orv_gNodave_Transaction_IoMethods, IO__RELEASEBUILD},
      {orv_gPiFace_Digital_IoMethods, IO__RELEASEBUILD},
      {orv_gUSB_Agent_IoMethods, IO__RELEASEBUILD},
      {orv_gVelleman_K8055_Board_IoMethods, IO__RELEASEBUILD},
  };
  for (const auto& [list, sts] : cases) {
    // An entry whose name begins with the null character ends the table.
    for (const orv_sMethodBinding* entry = list; entry->MethodName[0] != '\0'; ++entry) {
      EXPECT_EQ(call(*entry), sts) << entry->MethodName;
    }
  }
}

using WithoutUsbIoLibrary = DeviceTest;

TEST_F(WithoutUsbIoLibrary, NoCardFindsItsBoard) {
  const auto rack = add_unit<orv_sClass_MotionControl_USB>("Node-Rack");
  const auto card = add_card<orv_sClass_MotionControl_USBIO>();

  EXPECT_EQ(init_io(), 0);
  EXPECT_EQ(rack->Status, -1);
  EXPECT_EQ(card->Status, orv_eMotionControl_StatusEnum_FindDevice);
  EXPECT_TRUE(log.contains("Io init error, USBIO card not found 'Plant:Node-Rack-Card'"));
  EXPECT_EQ(close_io(), IO__SUCCESS);
}

}  // namespace
}  // namespace test
