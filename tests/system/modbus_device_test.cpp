// A PLC process that polls Modbus devices: the tank of the example in another process, and devices that the test plays.
#include <thread>
#include <utility>

#include "base/text.h"
#include "drivers/socket.h"
#include "examples/tank/device.h"
#include "io/io.h"
#include "standin/classes/modbus.h"
#include "standin/reserved_port.h"
#include "tests/support/bytes.h"
#include "tests/system/system_test.h"

namespace test {
namespace {

/// A unit of I/O that `thread` serves.
template <class Body>
standin::Object<Body> add_unit(standin::Description& plant, const std::string& name,
                               orv_tOid thread = kCountingThreads[0].thread) {
  const auto unit = plant.add<Body>(name);
  unit->Process = io_mProcess_Plc;
  unit->ThreadObject = thread;
  return unit;
}

class PolledDevice : public SystemTest {
 protected:
  /// Thread A reads the tank's level and keeps its pump on.
  void describe_field() {
    standin::define_modbus_classes(plant.classes);
    add_unit<orv_sClass_Modbus_Master>(plant, "Node-Field");

    const auto slave = add_unit<orv_sClass_Modbus_TCP_Slave>(plant, "Node-Field-Tank");
    orv::copy_text(slave->Address, "127.0.0.1");
    slave->Port = port_.number();
    slave->ResponseTime = 1000;

    const auto module = add_unit<orv_sClass_Modbus_ModuleReadWrite>(plant, "Node-Field-Tank-Io");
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

/// Plays a device on the loopback address that answers no request: it only takes connections, and if it has a period,
/// sends a frame each period with an identifier that no request has.
class StrayDevice {
 public:
  explicit StrayDevice(std::optional<std::chrono::milliseconds> period) : period_(period) {
    if (!listener_.bind(port_.number()) || !listener_.listen(4)) throw std::runtime_error("no listener");
    thread_ = std::jthread([this](const std::stop_token& stop) { serve(stop); });
  }

  std::uint16_t port() const { return port_.number(); }

 private:
  void serve(const std::stop_token& stop) {
    const Bytes stray = {0x7f, 0x00, 0x00, 0x00, 0x00, 0x05, 0x01, 0x03, 0x02, 0x00, 0x08};
    while (!stop.stop_requested()) {
      const orv::drivers::Deadline next(period_.value_or(std::chrono::milliseconds(50)));
      while (listener_.wait_readable(next.left()) == orv::drivers::Readiness::kReady) {
        connection_ = listener_.accept(nullptr);
      }
      if (period_) connection_.send(stray);
    }
  }

  std::optional<std::chrono::milliseconds> period_;
  standin::ReservedPort port_;
  orv::drivers::Socket listener_ = orv::drivers::Socket::tcp();
  orv::drivers::Socket connection_;
  std::jthread thread_;
};

struct Chatter {
  const char* name;
  orv_tUInt32 response_time;  ///< Milliseconds.
  std::chrono::milliseconds stray_period;
};

/// Thread A polls a silent device and thread B one that chatters, each every 100 ms with the same `ResponseTime`.
class ChatteringDevice : public SystemTest, public testing::WithParamInterface<Chatter> {
 protected:
  void describe_field() {
    standin::define_modbus_classes(plant.classes);
    const struct {
      std::string agent;
      const StrayDevice& device;
    } polled[] = {{"Node-Quiet", silent_}, {"Node-Chatty", chatty_}};

    for (std::size_t i = 0; i < std::size(polled); ++i) {
      threads[i]->ScanTime = 0.1F;
      const orv_tOid thread = kCountingThreads[i].thread;
      add_unit<orv_sClass_Modbus_Master>(plant, polled[i].agent, thread);

      const auto slave = add_unit<orv_sClass_Modbus_TCP_Slave>(plant, polled[i].agent + "-Slave", thread);
      orv::copy_text(slave->Address, "127.0.0.1");
      slave->Port = polled[i].device.port();
      slave->ResponseTime = GetParam().response_time;

      const auto module = add_unit<orv_sClass_Modbus_Module>(plant, polled[i].agent + "-Slave-Level", thread);
      module->FunctionCode = orv_eModbus_FCEnum_ReadHoldingRegisters;
      module->UnitId = 1;
      const auto channel = plant.add<orv_sClass_ChanIi>(polled[i].agent + "-Slave-Level-Ch0");
      channel->Representation = orv_eDataRepEnum_UInt16;
    }
  }

  template <class Value>
  static Value of_thread(const std::string& thread, const std::string& attribute) {
    return get<Value>("Node-Plc-" + thread + "." + attribute);
  }

 private:
  StrayDevice silent_{std::nullopt};
  StrayDevice chatty_{GetParam().stray_period};
};

// A gateway that forwards another master's traffic must not hold the scan longer than a device that says nothing.
TEST_P(ChatteringDevice, CostsTheScanWhatASilentOneCosts) {
  describe_counting();
  describe_field();
  load();
  run("counting_plc", "Plc");
  ASSERT_TRUE(eventually([] { return of_thread<orv_tUInt32>("A", "Count") >= 30; }, std::chrono::seconds(30)));

  const auto quiet_slips = of_thread<orv_tUInt32>("A", "SlipCount");
  const auto quiet_longest = of_thread<orv_tFloat32>("A", "Max");
  EXPECT_LE(of_thread<orv_tUInt32>("B", "SlipCount"), quiet_slips + 5);
  EXPECT_LE(of_thread<orv_tFloat32>("B", "Max"), quiet_longest + 0.05F);
  handshake().stop();
}

const Chatter kChatters[] = {
    {"ShorterThanTheWait", 40, std::chrono::milliseconds(30)},
    {"JustBelowTheScanTime", 100, std::chrono::milliseconds(90)},
};
INSTANTIATE_TEST_SUITE_P(, ChatteringDevice, testing::ValuesIn(kChatters),
                         [](const auto& row) { return row.param.name; });

}  // namespace
}  // namespace test
