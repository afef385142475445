// The servers against libmodbus, mbpoll and pymodbus, over both transports.
#include "standin/modbus_peer.h"
#include "tests/drivers/modbus/modbus_test.h"
#include "tests/support/child_process.h"

namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;

enum Transport { kTcp, kRtu };

/// Unit 1 has two registers and ten bits in each direction. Registers are read from 100 and written from 200.
class ServerAndPeers : public ModbusTest, public testing::WithParamInterface<Transport> {
 protected:
  // Not a constructor, because ASSERT_EQ has to return from a void function. The server is added
  // first, since the channels are placed under its unit.
  void SetUp() override {
    is_tcp() ? add_tcp_server() : add_rtu_server();
    in = {add_register<IiPoint>("Node-S-Unit"), add_register<IiPoint>("Node-S-Unit")};
    out = {add_register<IoPoint>("Node-S-Unit"), add_register<IoPoint>("Node-S-Unit")};
    bits_in = add_bits<DiPoint>("Node-S-Unit", 10);
    bits_out = add_bits<DoPoint>("Node-S-Unit", 10);
    ASSERT_EQ(init_io(), IO__SUCCESS);

    // The bytes 0D 0A are carriage return and line feed, which a serial line alters unless it
    // passes bytes through raw.
    out[0].value() = 0x0D0A;
    out[1].value() = 42;
    set_bits(bits_out, "1001000001");
    // Brings the outputs to where the server reads them, before a peer asks.
    scan();
  }

  static bool is_tcp() { return GetParam() == kTcp; }

  // The two module classes name their addresses differently, but both builders give the same unit
  // and the same address ranges.
  void add_tcp_server() {
    add_unit<orv_sClass_Modbus_TCP_Server>("Node-S")->Port = port.number();
    const auto module = add_unit<orv_sClass_Modbus_TCP_ServerModule>("Node-S-Unit");
    module->UnitId = 1;
    module->ReadRegAddress = 100;
    module->WriteRegAddress = 200;
  }

  void add_rtu_server() {
    const auto server = add_unit<orv_sClass_Modbus_RTU_Server>("Node-S");
    orv::copy_text(server->Device, cable.near_device());
    server->CharTimeout = 0.02F;
    const auto module = add_unit<orv_sClass_Modbus_RTU_ServerModule>("Node-S-Unit");
    module->UnitId = 1;
    module->ReadAddress = 100;
    module->WriteAddress = 200;
  }

  /// The port or the device by which a peer reaches the server.
  std::string address() const { return is_tcp() ? std::to_string(port.number()) : cable.far_device(); }

  // Polls once, with addresses from zero, unit 1 and a time-out of ten seconds. Values after the
  // target turn the call into a write. The shell splits the options, so they can be passed as one
  // string.
  std::string mbpoll(const std::string& options, const std::string& values = "") const {
    const std::string target = is_tcp() ? "-p " + address() + " 127.0.0.1" : "-m rtu -b 9600 -P none " + address();
    const Outcome run = run_program({"sh", "-c", "mbpoll -1 -0 -a 1 -o 10 " + options + " " + target + " " + values});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    return run.output;
  }

  standin::ReservedPort port;
  NullModem cable;
  std::vector<IiPoint> in;
  std::vector<IoPoint> out;
  std::vector<DiPoint> bits_in;
  std::vector<DoPoint> bits_out;
};

TEST_P(ServerAndPeers, LibmodbusUsesAllFunctions) {
  const auto link = is_tcp() ? standin::connect_modbus(port.number(), 1) : standin::connect_modbus(address(), 1);
  modbus_t* client = link.get();

  // Functions 1 and 2 both read the output bits.
  for (const auto read : {modbus_read_bits, modbus_read_input_bits}) {
    Bytes bits(10);
    EXPECT_EQ(read(client, 0, 10, bits.data()), 10);
    EXPECT_EQ(bits, hex("1 0 0 1 0 0 0 0 0 1"));
  }

  std::uint16_t registers[2] = {};
  // Function 4 is answered over TCP and refused over RTU, and a refusal leaves the array at zero.
  EXPECT_EQ(modbus_read_input_registers(client, 100, 1, registers), is_tcp() ? 1 : -1);
  EXPECT_EQ(registers[0], is_tcp() ? 0x0D0A : 0);
  EXPECT_EQ(modbus_read_registers(client, 100, 2, registers), 2);
  EXPECT_THAT(registers, ElementsAre(0x0D0A, 42));

  EXPECT_EQ(modbus_write_bits(client, 0, 10, hex("0 1 1 0 0 0 0 0 1 1").data()), 10);
  // Clears one of the bits just set: 0110000011 becomes 0110000001.
  EXPECT_EQ(modbus_write_bit(client, 8, 0), 1);
  // 0x11 and 0x13 are the flow control characters XON and XOFF, which must arrive as data.
  EXPECT_EQ(modbus_write_registers(client, 200, 2, std::array<std::uint16_t, 2>{0x1113, 2}.data()), 2);
  // Addresses count bytes, so 202 is the second register and replaces the 2. The signal is signed
  // and shows 0xFFFF as -1.
  EXPECT_EQ(modbus_write_register(client, 202, 0xFFFF), 1);
  scan();
  EXPECT_EQ(bits_of(bits_in), "0110000001");
  EXPECT_EQ(in[0].value(), 0x1113);
  EXPECT_EQ(in[1].value(), -1);

  // One below the first address, which the server refuses as an illegal address.
  EXPECT_EQ(modbus_read_registers(client, 99, 1, registers), -1);
  EXPECT_EQ(errno, EMBXILADD);
  EXPECT_EQ(get<orv_tEnum>("Node-S-Unit.Status"), orv_eModbusModule_StatusEnum_StatusUnknown);
}

TEST_P(ServerAndPeers, MbpollReadsAndWritesBlocks) {
  // 3338 is 0x0D0A in decimal. Without a type mbpoll reads holding registers, and type 0 selects
  // coils.
  EXPECT_THAT(mbpoll("-r 100 -c 2"), HasSubstr("[100]: \t3338\n[101]: \t42\n"));
  EXPECT_THAT(mbpoll("-t 0 -r 2 -c 2"), HasSubstr("[2]: \t0\n[3]: \t1\n"));

  mbpoll("-r 200", "5 6");
  // Sets coils 7 to 9, so the first seven stay 0.
  mbpoll("-t 0 -r 7", "1 0 1");
  scan();
  EXPECT_EQ(in[0].value(), 5);
  EXPECT_EQ(in[1].value(), 6);
  EXPECT_EQ(bits_of(bits_in), "0000000101");
}

TEST_P(ServerAndPeers, PymodbusReadsTheIdentification) {
  // The one argument is a port if it is all digits, and else a serial device. The registers are
  // read first, so a broken connection shows apart from a wrong identification.
  constexpr char kScript[] = R"(
import sys
from pymodbus.client import ModbusSerialClient, ModbusTcpClient
from pymodbus.mei_message import ReadDeviceInformationRequest

address = sys.argv[1]
if address.isdigit():
    client = ModbusTcpClient("127.0.0.1", port=int(address), timeout=10)
else:
    client = ModbusSerialClient(address, baudrate=9600, timeout=10, strict=False)
print(client.read_holding_registers(100, 2, slave=1).registers)
print(client.execute(ReadDeviceInformationRequest(read_code=1, object_id=0, unit=1)).information)
)";
  // The whole output is compared, so ORV_RELEASE has to be a string literal that joins its
  // neighbours.
  EXPECT_EQ(run_program({"/usr/bin/python3", "-B", "-c", kScript, address()}).output,
            "[3338, 42]\n{0: b'Orvanta', 1: b'-', 2: b'" ORV_RELEASE "'}\n");
}

// Runs each test over both transports, with Tcp or Rtu at the end of its name.
INSTANTIATE_TEST_SUITE_P(, ServerAndPeers, testing::Values(kTcp, kRtu),
                         [](const auto& test) { return test.param == kTcp ? "Tcp" : "Rtu"; });

}  // namespace
