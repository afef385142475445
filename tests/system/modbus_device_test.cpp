// A PLC process that polls a Modbus device in another process: the tank of the example.
#include <utility>

#include "base/text.h"
#include "examples/tank/device.h"
#include "io/io.h"
#include "standin/classes/modbus.h"
#include "standin/reserved_port.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

class PolledDevice : public SystemTest {
 protected:
  /// Thread A reads the tank's level and keeps its pump on.
  void describe_field() {
    standin::define_modbus_classes(plant.classes);
    add_unit<orv_sClass_Modbus_Master>("Node-Field");

    const auto slave = add_unit<orv_sClass_Modbus_TCP_Slave>("Node-Field-Tank");
    orv::copy_text(slave->Address, "127.0.0.1");
    slave->Port = port_.number();
    slave->ResponseTime = 1000;

    const auto module = add_unit<orv_sClass_Modbus_ModuleReadWrite>("Node-Field-Tank-Io");
    module->Read.FunctionCode = orv_eModbus_FCEnum_ReadInputRegisters;
    module->Read.Address = tank::device::kLevelRegister;
    module->Write.FunctionCode = orv_eModbus_FCEnum_WriteSingleCoil;
    module->Write.Address = tank::device::kPumpCoil;
    module->Read.UnitId = module->Write.UnitId = tank::device::kUnit;

    const auto gauge = plant.add<orv_sClass_ChanIi>("Node-Field-Tank-Io-Level");
    gauge->Representation = orv_eDataRepEnum_UInt16;
    plant.connect(plant.add<orv_sClass_Ii>("Level"), gauge);

    const auto coil = plant.add<orv_sClass_ChanDo>("Node-Field-Tank-Io-Pump");
    coil->Representation = orv_eDataRepEnum_Bit8;
    const auto pump = plant.add<orv_sClass_Do>("Pump");
    pump->InitialValue = 1;
    plant.connect(pump, coil);
  }

  standin::Subprocess start_device() const {
    return {standin::executable_beside_own("tank_device"), {"tank_device", std::to_string(port_.number())}};
  }

  static bool is_connected() { return get<orv_tStatus>("Node-Field-Tank.Status") == MB__NORMAL; }

  /// Values go both ways then: a tank drains until its pump is switched on. One rise could be a new tank's first level.
  [[nodiscard]] static bool level_keeps_rising() {
    const auto level = [] { return get<orv_tInt32>("Level.ActualValue"); };
    orv_tInt32 before = level();
    int rises = 0;

    const auto has_risen_often = [&] {
      const orv_tInt32 now = level();
      if (now > std::exchange(before, now)) ++rises;
      return rises >= 5;
    };
    return eventually(has_risen_often, std::chrono::seconds(20));
  }

 private:
  template <class Body>
  standin::Object<Body> add_unit(std::string_view name) {
    const auto unit = plant.add<Body>(name);
    unit->Process = io_mProcess_Plc;
    unit->ThreadObject = kCountingThreads[0].thread;
    return unit;
  }

  standin::ReservedPort port_;
};

TEST_F(PolledDevice, IsKilledWithoutStoppingTheScansAndServedAgainAfterItsRestart) {
  describe_counting();
  describe_field();
  load();
  standin::Subprocess device = start_device();
  run("counting_plc", "Plc");
  ASSERT_TRUE(level_keeps_rising());

  device.kill();
  ASSERT_TRUE(eventually([] { return !is_connected(); }));
  EXPECT_TRUE(keeps_counting("A"));
  EXPECT_GT(logged("to modbus slave, "), 0);

  const standin::Subprocess restarted = start_device();
  EXPECT_TRUE(level_keeps_rising());
  EXPECT_TRUE(is_connected());
  EXPECT_EQ(get<orv_tBoolean>("Node.EmergBreakTrue"), 0U);
  handshake().stop();
}

}  // namespace
}  // namespace test
