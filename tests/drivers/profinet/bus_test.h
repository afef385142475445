// A node with a PROFINET controller and two devices.
#pragma once

#include <fstream>

#include <gmock/gmock.h>

#include "drivers/profinet/device_file.h"
#include "standin/classes/profinet.h"
#include "tests/drivers/profinet/fake_stack.h"
#include "tests/support/io_test.h"

namespace test::profinet {

/// The images, with S for a status byte:
///
///     device 1, "tank", big-endian   inputs: S switches(2) S level(2)   outputs: S speed(2) S pumps(1)
///     device 2, "mill"               inputs: S count(4)                 outputs: S setpoint(1)
class BusTest : public IoTest {
 protected:
  using Device = standin::Object<orv_sClass_PnDevice>;

  // The files are written here, so a test that needs other limits, times or file contents sets
  // them before it calls init_bus.
  BusTest() {
    standin::define_profinet_classes(plant.classes);
    controller = add_unit<orv_sClass_PnControllerSoftingPNAK>("Node-Pn");
    // The literal is copied with its closing zero, three chars in all.
    std::ranges::copy("lo", controller->EthernetDevice);

    tank = add_device("Tank");
    tank->ByteOrdering = orv_eByteOrderingEnum_BigEndian;
    write_file(tank, "tank", tank_slots);
    module = add_unit<orv_sClass_PnModule>("Node-Pn-Tank-M1");
    // Both points share one 16-bit word. In big-endian order the input bytes 02 00 read as 0x0200,
    // which sets bit 9 and leaves bit 0 clear; swapped bytes would set bit 1 and neither point.
    low = add_point<DiPoint>("Node-Pn-Tank-M1-Low", orv_eDataRepEnum_Bit16, 0);
    high = add_point<DiPoint>("Node-Pn-Tank-M1-High", orv_eDataRepEnum_Bit16, 9);
    speed = add_point<AoPoint>("Node-Pn-Tank-M1-Speed");
    add_unit<orv_sClass_PnModule>("Node-Pn-Tank-M2");
    level = add_point<AiPoint>("Node-Pn-Tank-M2-Level");
    // Spare holds bit 0, so a 1 in the pump on bit 2 gives the output byte 04.
    add_point<DoPoint>("Node-Pn-Tank-M2-Spare", orv_eDataRepEnum_Bit8, 0);
    pump = add_point<DoPoint>("Node-Pn-Tank-M2-Pump", orv_eDataRepEnum_Bit8, 2);

    mill = add_device("Mill");
    write_file(mill, "mill", slot(0, 4, 1));
    add_unit<orv_sClass_PnModule>("Node-Pn-Mill-M0");
    count = add_point<IiPoint>("Node-Pn-Mill-M0-Count", orv_eDataRepEnum_Int32);
    setpoint = add_point<IoPoint>("Node-Pn-Mill-M0-Setpoint", orv_eDataRepEnum_UInt8);
  }

  Device add_device(const std::string& name) { return add_unit<orv_sClass_PnDevice>("Node-Pn-" + name); }

  /// A module with one submodule.
  static std::string slot(int number, int inputs, int outputs, const std::string& records = "", int subslot = 1) {
    std::ostringstream text;
    // Numbers come out in decimal, so the subslot 0x8000 is written as 32768. Slot 2 gets an API
    // other than 0, which lets a test see that a record write took it from the file.
    text << R"(<Slot ModuleEnumNumber="1" SlotNumber=")" << number << R"("><Subslot SubslotNumber=")" << subslot
         << R"(" API=")" << (number == 2 ? 0x3A00 : 0) << R"(" IOInputLength=")" << inputs << R"(" IOOutputLength=")"
         << outputs << R"(">)" << records << "</Subslot></Slot>";
    return text.str();
  }

  static std::string file_of(const Device& device) { return *orv::profinet::device_file_name(device.oid()); }

  // A second call for a device replaces its file. IOCRs inside `content` come ahead of the two
  // added here. The stream is a temporary, so the file is closed when the statement ends.
  static void write_file(const Device& device, const std::string& name, const std::string& content) {
    std::ofstream(file_of(device)) << R"(<PnDevice><NetworkSettings DeviceName=")" << name << R"("/>)" << content
                                   << R"(<IOCR Type="1"/><IOCR Type="2"/></PnDevice>)";
  }

  // A failed assertion leaves only this function; the calling test goes on.
  void init_bus() {
    ASSERT_EQ(init_io(), IO__SUCCESS);
    stack.settle();
  }

  // Reference 1 is the tank and 2 the mill, the same numbers that index `stack.devices`.
  void change_state(unsigned reference, std::uint8_t state) {
    stack.set_state(reference, state);
    stack.settle();
  }

  // Members are built in the order of their declaration, so this variable is in place before the
  // constructor's body asks for the file names.
  const standin::ScopedVariable load_directory{"orvp_load", directory().c_str()};
  const std::string tank_slots = slot(0, 0, 0, "", 0x8000) + slot(1, 2, 2) + slot(2, 2, 1);
  FakeStack stack;

  standin::Object<orv_sClass_PnControllerSoftingPNAK> controller;
  Device tank, mill;
  standin::Object<orv_sClass_PnModule> module;
  DiPoint low, high;
  AoPoint speed;
  AiPoint level;
  DoPoint pump;
  IiPoint count;
  IoPoint setpoint;
};

}  // namespace test::profinet
