/*
 * Builds the node that the tank example runs on: a PLC process with three threads, the signals, a
 * Modbus client that polls the tank and a Modbus server for the panel. One function adds each
 * part, and describe() calls them once the Modbus classes are defined. Objects that the program
 * binds take their oix from objects.h, while main.cpp reads some by name, so a change to either
 * has to be made on both sides.
 */
#include "examples/tank/plant.h"

#include "base/text.h"
#include "examples/tank/device.h"
#include "examples/tank/objects.h"
#include "io/io.h"
#include "standin/classes/modbus.h"

namespace tank {
namespace {

using standin::Description;
using standin::Object;

/// Adds an agent, rack or card that `thread` serves.
template <class Body>
Object<Body> add_unit(Description& plant, std::string_view name, orv_tOid thread, standin::ObjectOptions options = {}) {
  const auto unit = plant.add<Body>(name, options);
  unit->Process = io_mProcess_Plc;
  unit->ThreadObject = thread;
  return unit;
}

// Gives the channel back so that a caller can set more on it, as is done for the gauge's ranges.
template <class Channel, class Signal>
Object<Channel> add_channel(Description& plant, std::string_view name, orv_eDataRepEnum representation,
                            const Object<Signal>& signal) {
  const auto channel = plant.add<Channel>(name);
  channel->Representation = representation;
  plant.connect(signal, channel);
  return channel;
}

void describe_threads(Description& plant) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc")->SubscriptionInterval = 1;

  const auto control = plant.add<orv_sClass_PlcThread>("Node-Plc-Control", {.oix = kControlThread.oix});
  control->ScanTime = 0.01F;
  control->Prio = 20;
  // Five of the thread's periods of 10 ms.
  plant.add<orv_sClass_CycleSup>("Node-Plc-Control-Watchdog")->MaxDelay = 0.05F;

  const auto field = plant.add<orv_sClass_PlcThread>("Node-Plc-Field", {.oix = kFieldThread.oix});
  field->ScanTime = 0.05F;
  field->Prio = 15;

  const auto panel = plant.add<orv_sClass_PlcThread>("Node-Plc-Panel", {.oix = kPanelThread.oix});
  panel->ScanTime = 0.05F;
  panel->Prio = 10;
}

void describe_tank(Description& plant) {
  using Body = Pulse;
  // The class has to be defined before the Pulse object is added below. The offset puts the
  // timer's attributes where the nested struct lies in Pulse.
  plant.classes.define<Body>("Pulse", kPulseClass)
      .with({ORV_BOOLEAN(Active)})
      .with(standin::timer_attributes(offsetof(Body, Timer)));

  plant.add<orv_sPlantHier>("Tank");
  // With the program's tolerance of 10 the pump starts at 40 % and stops at 60 %, until a client
  // writes another set-point.
  plant.add<orv_sClass_Av>("Tank-SetPoint", {.oix = kSetPoint.oix})->InitialValue = 50;
  // Two seconds, which start() turns into 200 periods of the control thread.
  plant.add<Pulse>("Tank-PumpRest", {.oix = kPumpRest.oix})->Timer.TimerTime = 2;
  plant.add<orv_sClass_Dv>("Tank-Stopping", {.oix = kStopping.oix});
}

/// A thread of its own polls the tank as a Modbus client, since a device that is silent or gone holds up the scans of
/// the thread that polls it.
void describe_field(Description& plant, std::uint16_t port) {
  add_unit<orv_sClass_Modbus_Master>(plant, "Node-Field", kFieldThread);

  const auto slave =
      add_unit<orv_sClass_Modbus_TCP_Slave>(plant, "Node-Field-Tank", kFieldThread, {.oix = kDevice.oix});
  orv::copy_text(slave->Address, "127.0.0.1");
  slave->Port = port;
  // Two waits of 20 ms take 40 of the 50 ms.
  slave->ResponseTime = 20;  // Both waits of a scan fit into the thread's period.
  slave->MaxTimeout = 0.5F;  // After so long without answers the connection is given up and made again.

  const auto module =
      add_unit<orv_sClass_Modbus_ModuleReadWrite>(plant, "Node-Field-Tank-Io", kFieldThread, {.oix = kDeviceIo.oix});
  module->Read.FunctionCode = orv_eModbus_FCEnum_ReadInputRegisters;
  module->Read.Address = device::kLevelRegister;
  module->Write.FunctionCode = orv_eModbus_FCEnum_WriteSingleCoil;
  module->Write.Address = device::kPumpCoil;
  module->Read.UnitId = module->Write.UnitId = device::kUnit;

  const auto level = plant.add<orv_sClass_Ai>("Tank-Level", {.oix = kLevel.oix});
  const auto gauge = add_channel<orv_sClass_ChanAi>(plant, "Node-Field-Tank-Io-Level", orv_eDataRepEnum_UInt16, level);
  // A raw 4500 becomes 45 %, the unit in which the program compares the level with the set-point.
  gauge->RawValRangeHigh = device::kFullLevel;
  gauge->ChannelSigValRangeHigh = 100;

  const auto pump = plant.add<orv_sClass_Do>("Tank-Pump", {.oix = kPump.oix});
  add_channel<orv_sClass_ChanDo>(plant, "Node-Field-Tank-Io-Pump", orv_eDataRepEnum_Bit8, pump);
  // Has no channel: the field thread's program sets it from the states of the slave and the
  // module.
  plant.add<orv_sClass_Dv>("Tank-LevelIsKnown", {.oix = kLevelIsKnown.oix});
}

/// The panel thread is a Modbus server. Its registers lie in the order of their channels.
void describe_panel(Description& plant, std::uint16_t port) {
  add_unit<orv_sClass_Modbus_TCP_Server>(plant, "Node-Server", kPanelThread)->Port = port;

  const auto module = add_unit<orv_sClass_Modbus_TCP_ServerModule>(plant, "Node-Server-Panel", kPanelThread);
  module->UnitId = kPanelUnit;
  // Register 2 reads as the shown set-point, but a write to it lands in Panel-Wanted, which the
  // program takes over only from 10 to 90.
  module->WriteRegAddress = kSetPointRegister;

  plant.add<orv_sPlantHier>("Panel");
  const auto show = [&](const std::string& name, orv_tOid oid) {
    const auto signal = plant.add<orv_sClass_Io>("Panel-" + name, {.oix = oid.oix});
    add_channel<orv_sClass_ChanIo>(plant, "Node-Server-Panel-" + name, orv_eDataRepEnum_UInt16, signal);
  };
  // These calls give registers 0 to 3 in turn, so SetPoint has to stay third to match
  // kSetPointRegister.
  show("Level", kShownLevel);
  show("Pump", kShownPump);
  show("SetPoint", kShownSetPoint);
  show("LevelIsKnown", kShownLevelIsKnown);

  const auto wanted = plant.add<orv_sClass_Ii>("Panel-Wanted", {.oix = kWantedSetPoint.oix});
  add_channel<orv_sClass_ChanIi>(plant, "Node-Server-Panel-Wanted", orv_eDataRepEnum_UInt16, wanted);
}

}  // namespace

void describe(Description& plant, Ports ports) {
  standin::define_modbus_classes(plant.classes);
  describe_threads(plant);
  describe_tank(plant);
  describe_field(plant, ports.device);
  describe_panel(plant, ports.panel);
}

}  // namespace tank
