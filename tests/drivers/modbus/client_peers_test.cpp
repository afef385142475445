// The clients against a libmodbus device.
#include "standin/modbus_peer.h"
#include "tests/drivers/modbus/modbus_test.h"
#include "tests/support/fake_clock.h"

namespace {

using namespace test;
using standin::ModbusDevice;
using testing::ElementsAre;

class ClientAndLibmodbus : public ModbusTest {
 protected:
  standin::Object<orv_sClass_Modbus_TCP_Slave> add_tcp_slave() {
    add_unit<orv_sClass_Modbus_Master>("Node-M");
    const auto slave = add_unit<orv_sClass_Modbus_TCP_Slave>("Node-M-S");
    orv::copy_text(slave->Address, "127.0.0.1");
    slave->Port = port.number();
    slave->ResponseTime = slave->ReconnectLimit = 10'000;
    return slave;
  }

  /// Adds a module for each of the eight functions, at the address that is ten times its number.
  template <class Module>
  void add_all_functions() {
    for (const int function : {1, 2, 3, 4, 5, 6, 15, 16}) {
      add_request<Module>("Node-M-S-F" + std::to_string(function), function, function * 10);
    }
    coils = add_bits<DiPoint>("Node-M-S-F1", 10);
    discrete_inputs = add_bits<DiPoint>("Node-M-S-F2", 3);
    holding = {add_register<IiPoint>("Node-M-S-F3"), add_point<IiPoint>("Node-M-S-F3-Wide", orv_eDataRepEnum_Int32)};
    input_register = add_register<AiPoint>("Node-M-S-F4");
    single_coil = add_bits<DoPoint>("Node-M-S-F5", 1);
    single_register = add_register<AoPoint>("Node-M-S-F6");
    written_coils = add_bits<DoPoint>("Node-M-S-F15", 10);
    written = {add_register<IoPoint>("Node-M-S-F16"), add_register<IoPoint>("Node-M-S-F16")};
  }

  void expect_all_functions_to_work(ModbusDevice& device) {
    {
      const auto tables = device.tables();
      tables->tab_bits[10] = tables->tab_bits[13] = tables->tab_bits[19] = tables->tab_input_bits[21] = 1;
      std::ranges::copy(std::array{0xFFFE, 0x0D0A, 0x1113}, &tables->tab_registers[30]);
      tables->tab_input_registers[40] = 1234;
    }
    set_bits(single_coil, "1");
    single_register.value() = 77;
    set_bits(written_coils, "0110000011");
    written[0].value() = 0x0A0D;
    written[1].value() = -1;

    // The second scan's reads are answered after the first scan's writes.
    ASSERT_EQ(scan(2), IO__SUCCESS);

    EXPECT_EQ(bits_of(coils), "1001000001");
    EXPECT_EQ(bits_of(discrete_inputs), "010");
    EXPECT_EQ(holding[0].value(), -2);
    EXPECT_EQ(holding[1].value(), 0x0D0A1113);
    EXPECT_EQ(input_register.value(), 1234);

    const auto tables = device.tables();
    EXPECT_EQ(tables->tab_bits[50], 1);
    EXPECT_EQ(tables->tab_registers[60], 77);
    EXPECT_EQ(copy_of({&tables->tab_bits[150], 11}), hex("0 1 1 0 0 0 0 0 1 1 0"));
    EXPECT_THAT(std::vector(&tables->tab_registers[160], &tables->tab_registers[163]), ElementsAre(0x0A0D, 0xFFFF, 0));
  }

  FakeClock clock;
  standin::ReservedPort port;
  std::vector<DiPoint> coils, discrete_inputs;
  std::vector<IiPoint> holding;
  AiPoint input_register;
  std::vector<DoPoint> single_coil, written_coils;
  AoPoint single_register;
  std::vector<IoPoint> written;
};

TEST_F(ClientAndLibmodbus, AllFunctionsWorkOverTcp) {
  ModbusDevice device(port.number());
  add_tcp_slave()->SingleOp = orv_eYesNoEnum_Yes;
  add_all_functions<orv_sClass_Modbus_Module>();
  const auto beyond = add_request<orv_sClass_Modbus_Module>("Node-M-S-Beyond", 3, 5000);
  add_register<IiPoint>("Node-M-S-Beyond");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Init of Modbus TCP Slave and Modules Node-M-S"));
  EXPECT_EQ(beyond->Status, orv_eModbusModule_StatusEnum_StatusUnknown);

  expect_all_functions_to_work(device);
  EXPECT_EQ(get<orv_tEnum>("Node-M-S-F16.Status"), orv_eModbusModule_StatusEnum_OK);
  EXPECT_EQ(beyond->Status, orv_eModbusModule_StatusEnum_IllegalDataAddress);
  EXPECT_EQ(get<orv_tUInt32>("Node-M-S.TX_packets"), 18);
  EXPECT_EQ(get<orv_tUInt32>("Node-M-S.RX_packets"), 18);
}

TEST_F(ClientAndLibmodbus, AllFunctionsWorkOverRtu) {
  NullModem cable;
  ModbusDevice device(cable.far_device(), 1);
  const auto master = add_unit<orv_sClass_Modbus_RTU_Master>("Node-M");
  orv::copy_text(master->Device, cable.near_device());
  master->ReceiveTimeout = 10;
  master->CharTimeout = 0.02F;
  const auto slave = add_unit<orv_sClass_Modbus_RTU_Slave>("Node-M-S");
  add_all_functions<orv_sClass_Modbus_RTU_Module>();
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("I Init of Modbus RTU Slave and Modules Node-M-S"));

  expect_all_functions_to_work(device);
  EXPECT_EQ(slave->RX_packets, 16);
  EXPECT_EQ(slave->ErrorCount, 0);

  set<orv_tUInt16>("Node-M-S-F4.Address", 5000);
  read_inputs();
  EXPECT_EQ(slave->Status, MB__CONNDOWN);
  EXPECT_EQ(slave->ErrorCount, 1);
}

TEST_F(ClientAndLibmodbus, ReadWriteModuleOfALittleEndianDevice) {
  ModbusDevice device(port.number());
  add_tcp_slave()->ByteOrderingLE = true;
  const auto module = add_unit<orv_sClass_Modbus_ModuleReadWrite>("Node-M-S-Both");
  module->Read.FunctionCode = orv_eModbus_FCEnum_ReadInputRegisters;
  module->Write.FunctionCode = orv_eModbus_FCEnum_WriteMultipleRegisters;
  module->Write.Address = 7;
  const auto in = add_register<IiPoint>("Node-M-S-Both");
  const auto out = add_register<IoPoint>("Node-M-S-Both");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(module->Write.Status, orv_eModbusModule_StatusEnum_StatusUnknown);

  device.tables()->tab_input_registers[0] = 0x0102;
  out.value() = 0x0304;
  scan();
  EXPECT_EQ(in.value(), 0x0201);

  // An idle read holds the write back.
  module->Read.Continous = orv_eYesNoEnum_No;
  out.value() = 0;
  EXPECT_TRUE(eventually([&] { return scan(), module->Write.Status == orv_eModbusModule_StatusEnum_OK; }));
  EXPECT_EQ(device.tables()->tab_registers[7], 0x0403);
  EXPECT_EQ(get<orv_tUInt32>("Node-M-S.TX_packets"), 2);
}

TEST_F(ClientAndLibmodbus, DeviceThatVanishesAndReturnsIsReconnected) {
  std::optional<ModbusDevice> device(port.number());
  const auto slave = add_tcp_slave();
  add_request<orv_sClass_Modbus_Module>("Node-M-S-Level", 3);
  const auto level = add_register<IiPoint>("Node-M-S-Level");
  ASSERT_EQ(init_io(), IO__SUCCESS);
  scan();
  const auto descriptors = descriptor_count();

  for (int round = 1; round <= 3; ++round) {
    device.reset();
    scan();
    EXPECT_NE(slave->Status, MB__NORMAL);
    EXPECT_EQ(level.value(), round - 1);

    device.emplace(port.number());
    device->tables()->tab_registers[0] = round;
    clock.advance(1s);
    scan(2);
    EXPECT_EQ(slave->Status, MB__NORMAL);
    EXPECT_EQ(level.value(), round);
  }
  EXPECT_EQ(descriptor_count(), descriptors);
}

}  // namespace
