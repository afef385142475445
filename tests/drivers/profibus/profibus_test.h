// The fixtures of the PROFIBUS tests.
#pragma once

#include <gmock/gmock.h>

#include "base/bytes.h"
#include "standin/classes/profibus.h"
#include "tests/support/bytes.h"
#include "tests/support/io_test.h"

namespace test {

using Slave = orv_sClass_Pb_DP_Slave;

inline void put(orv::ByteSpan area, const Bytes& bytes, std::size_t offset = 0) {
  std::ranges::copy(bytes, area.begin() + offset);
}

inline Bytes part(orv::ByteView area, std::size_t offset, std::size_t size) {
  return {area.begin() + offset, area.begin() + offset + size};
}

inline Bytes joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& bytes : parts) all.insert(all.end(), bytes.begin(), bytes.end());
  return all;
}

class ProfibusTest : public IoTest {
 protected:
  ProfibusTest() { standin::define_profibus_classes(plant.classes); }

  /// A slave below "Node-Bus", with a parameter set in which every field can be told from the others.
  standin::Object<Slave> add_slave(const std::string& name, orv_tUInt16 address) {
    const auto slave = add_unit<Slave>("Node-Bus-" + name);
    slave->SlaveAddress = address;
    slave->PNOIdent = 0x1234ABCD;
    slave->GroupIdent = 0x21;
    slave->WdFact1 = 0x22;
    slave->WdFact2 = 0x23;
    slave->PrmUserDataLen = 3;
    put(slave->PrmUserData, {0xA1, 0xA2, 0xA3});
    slave->ConfigDataLen = 4;
    put(slave->ConfigData, {0x00, 0x04, 0xC1, 0xC2});
    return slave;
  }

  static void give_bus_parameters(auto& master) {
    master.BusNumber = 2;
    master.BaudRate = 750;
    master.Tsl = 0x0102;
    master.MinTsdr = 0x0304;
    master.MaxTsdr = 0x0506;
    master.Tqui = 0x07;
    master.Tset = 0x08;
    master.Ttr = 0x090A0B0C;
    master.G = 0x0D;
    master.Hsa = 0x0E;
    master.MaxRetryLimit = 0x0F;
    master.BpFlag = 0x10;
    master.MinSlaveInterval = 0x1112;
    master.PollTimeout = 0x1314;
    master.DataControlTime = 0x1516;
  }
};

/// One running slave, "Node-Bus-S", whose master does nothing: the test fills `Inputs` and looks at `Outputs`.
class IdleBusTest : public ProfibusTest {
 protected:
  struct IdleMaster {
    orv_sClass_Pb_Hilscher Super;
  };

  IdleBusTest() {
    // With another class's Init it has no driver data, and without that its inherited methods do nothing.
    using Body = IdleMaster;
    plant.classes.define<Body>("IdleMaster", 0xfafe0010).with({ORV_MEMBER(Super)}).method("IoAgentInit", "Node");

    const auto idle = add_unit<IdleMaster>("Node-Bus");
    master = idle.part(idle->Super);
    master->Status = PB__NORMAL;
    slave = add_slave("S", 3);
    slave->Status = PB__NORMAL;
  }

  /// A `Pb_Ai`, `Pb_Ao`, `Pb_Ii` or `Pb_Io`.
  template <class Module>
  standin::Object<Module> add_numbers(const std::string& name, int channels, int width,
                                      orv_ePbNumberRep representation = orv_ePbNumberRep_Signed) {
    const auto module = add_unit<Module>(name);
    module->NumberOfChannels = channels;
    module->BytesPerChannel = width;
    module->NumberRepresentation = representation;
    return module;
  }

  /// A `Pb_Di` or `Pb_Do`.
  template <class Module>
  standin::Object<Module> add_bits(const std::string& name, int channels, int orientation = 8) {
    const auto module = add_unit<Module>(name);
    module->NumberOfChannels = channels;
    module->Orientation = orientation;
    return module;
  }

  standin::Object<orv_sClass_Pb_Hilscher> master;
  standin::Object<Slave> slave;
};

}  // namespace test
