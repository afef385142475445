// One input pass over 16 TCP devices that each answer after 1 ms, over libmodbus reading them in turn.

#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "bench/compare.h"
#include "bench/io_units.h"
#include "standin/classes/modbus.h"
#include "standin/modbus_peer.h"
#include "standin/node.h"
#include "standin/reserved_port.h"

namespace {

constexpr int kDevices = 16;
constexpr int kRegisters = 10;
constexpr int kUnit = 1;
constexpr int kPasses = 30;

// The order of the members matters: `device` is initialised with the number of `port`, so `port`
// must come first.
struct SlowDevice {
  standin::ReservedPort port;
  standin::ModbusDevice device{port.number(), std::chrono::milliseconds(1)};
};

template <class Pass>
double microseconds_each(Pass pass) {
  // An untimed first pass keeps one-off costs out of the mean. Each device therefore sees kPasses
  // + 1 = 31 passes.
  pass();
  return bench::nanoseconds_each(kPasses, pass) / 1000;
}

standin::Object<orv_sClass_Modbus_TCP_Slave> add_slave(standin::Description& plant, std::uint16_t port) {
  // The port is different for each device, which makes the names of the slave and all objects
  // below it unique.
  const std::string name = "Node-Master-Slave" + std::to_string(port);
  const auto slave = bench::add_unit<orv_sClass_Modbus_TCP_Slave>(plant, name);
  orv::copy_text(slave->Address, "127.0.0.1");
  slave->Port = port;
  slave->ResponseTime = 5000;

  const auto module = bench::add_unit<orv_sClass_Modbus_Module>(plant, name + "-Module");
  module->FunctionCode = orv_eModbus_FCEnum_ReadHoldingRegisters;
  module->UnitId = kUnit;
  // Ten Int16 channels take one register each, the same amount that `reads_in_turn` asks of each
  // device.
  for (int i = 0; i < kRegisters; ++i) {
    const auto channel = plant.add<orv_sClass_ChanIi>(name + "-Module-Ch" + std::to_string(i));
    channel->Representation = orv_eDataRepEnum_Int16;
    plant.connect(plant.add<orv_sClass_Ii>(name + "-Signal" + std::to_string(i)), channel);
  }
  return slave;
}

double input_pass() {
  // Declared before the node, so the devices still answer while the I/O is closed and the node is
  // destroyed.
  const SlowDevice devices[kDevices];
  standin::Description plant;
  standin::define_modbus_classes(plant.classes);
  bench::add_unit<orv_sClass_Modbus_Master>(plant, "Node-Master");
  std::vector<standin::Object<orv_sClass_Modbus_TCP_Slave>> slaves;
  for (const SlowDevice& each : devices) slaves.push_back(add_slave(plant, each.port.number()));

  const standin::Node node(plant);
  const io_tCtx ctx = bench::start_io();

  const double result = microseconds_each([&] { io_read(ctx); });
  for (const auto& slave : slaves) {
    // Proves that each device answered once per pass, 31 times in all. A pass that ended without
    // waiting for its answers would otherwise look fast.
    if (slave->RX_packets != kPasses + 1) std::abort();
  }
  io_close(ctx);
  return result;
}

double reads_in_turn() {
  // Devices are declared before the links, so the links are closed first.
  const SlowDevice devices[kDevices];
  std::vector<standin::ModbusLink> links;
  for (const SlowDevice& each : devices) links.push_back(standin::connect_modbus(each.port.number(), kUnit));

  // Each read waits for its answer before the next is sent, so a pass takes at least 16 × 1 ms =
  // 16 ms.
  return microseconds_each([&] {
    for (const standin::ModbusLink& link : links) {
      std::uint16_t values[kRegisters];
      // libmodbus returns the number of registers read, or -1 on failure, so this comparison
      // catches a short answer as well as an error.
      if (modbus_read_registers(link.get(), 0, kRegisters, values) != kRegisters) std::abort();
    }
  });
}

}  // namespace

int main() {
  // The limit is below 1 because the system has to overlap its waits. Over a floor of 16,000 us it
  // leaves 3,200 us for a pass over all devices.
  bench::compare({.name = "modbus_client",
                  .limit = 0.2,
                  .unit = "us",
                  .ours = [] { return bench::in_own_process(input_pass); },
                  .floor = [] { return bench::in_own_process(reads_in_turn); },
                  .rounds = 7});
}
