#include "drivers/modbus/requests.h"

#include "tests/drivers/modbus/modbus_test.h"

namespace orv::modbus {
namespace {

using namespace test;

constexpr mb_tSendMask kAll = mb_mSendMask_ReadReq | mb_mSendMask_WriteReq;

/// A request to address 0x1234, of a module with 5 input bytes, 11 digital inputs and 10 digital outputs.
class Request : public testing::Test {
 protected:
  /// `outputs` reach to the end of the slave's area; the first `size` of them are the module's.
  Bytes build(int function, const Bytes& outputs, std::size_t size, const Transport& transport = tcp::kTransport,
              mb_tSendMask mask = kAll) {
    description = {.FunctionCode = static_cast<orv_tModbus_FCEnum>(function), .Address = 0x1234, .SendOp = true};
    std::uint8_t inputs[5];
    FrameBuffer buffer;
    return copy_of(build_request({&description, inputs, outputs, size, 11, 10}, mask, transport, buffer));
  }

  orv_sClass_Modbus_ModuleMsg description;
};

TEST_F(Request, IsBuiltFromTheModulesPart) {
  const struct {
    int function;
    const char* outputs;
    std::size_t size;
    const char* pdu;
  } cases[] = {
      {1, "", 0, "01 12 34 00 0b"},
      {2, "", 0, "02 12 34 00 0b"},
      {3, "", 0, "03 12 34 00 03"},
      {4, "", 0, "04 12 34 00 03"},
      {5, "00 01", 2, "05 12 34 ff 00"},
      {5, "00 00 00 80", 4, "05 12 34 ff 00"},
      {5, "00 01", 1, "05 12 34 00 00"},
      {5, "01 01 01", 3, "05 12 34 00 00"},
      {6, "ab cd ef", 1, "06 12 34 ab cd"},
      {15, "a5 03 ff", 2, "0f 12 34 00 0a 02 a5 03"},
      {16, "01 02 03 04 ff", 4, "10 12 34 00 02 04 01 02 03 04"},
      {16, "01 02 03", 3, "10 12 34 00 01 03 01 02 03"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(build(c.function, hex(c.outputs), c.size), hex(c.pdu)) << c.pdu;
    EXPECT_FALSE(description.SendOp);
  }
}

TEST_F(Request, WaitsForThePassOfItsKind) {
  const Bytes outputs(2);
  EXPECT_EQ(build(3, outputs, 2, tcp::kTransport, mb_mSendMask_WriteReq), Bytes{});
  EXPECT_EQ(build(6, outputs, 2, tcp::kTransport, mb_mSendMask_ReadReq), Bytes{});
  EXPECT_EQ(build(0x103, outputs, 2), Bytes{});
  EXPECT_TRUE(description.SendOp);
}

TEST_F(Request, ThatDoesNotFitIsRefused) {
  const struct {
    int function;
    const Transport& transport;
    std::size_t most;
  } cases[] = {
      {15, tcp::kTransport, 250}, {16, tcp::kTransport, 250}, {15, rtu::kTransport, 247}, {16, rtu::kTransport, 250}};
  const Bytes outputs(256);
  for (const auto& c : cases) {
    EXPECT_EQ(build(c.function, outputs, c.most, c.transport).size(), 6 + c.most);
    EXPECT_EQ(build(c.function, outputs, c.most + 1, c.transport), Bytes{});
    EXPECT_EQ(description.Status, orv_eModbusModule_StatusEnum_IllegalDataValue);
  }

  EXPECT_EQ(build(6, hex("01"), 1), Bytes{});
  EXPECT_EQ(description.Status, orv_eModbusModule_StatusEnum_IllegalDataValue);
}

TEST(Answer, FillsTheModulesPartAndNoMore) {
  orv_sClass_Modbus_ModuleMsg description{};
  Bytes area = hex("ee ee ee ee");
  const io_sCardLocalMsg msg{&description, std::span(area).first(3)};

  const Bytes shorter = hex("03 01 11 99");
  accept_answer(msg, parse_answer(shorter).value());
  EXPECT_EQ(area, hex("11 ee ee ee"));

  const Bytes longer = hex("03 04 01 02 03 04");
  accept_answer(msg, parse_answer(longer).value());
  EXPECT_EQ(area, hex("01 02 03 ee"));
}

TEST(Answer, HoldsTheDataAskedForOrIsNone) {
  const struct {
    Bytes pdu;
    bool is_whole;
  } cases[] = {
      {hex("03 04 01 02 03 04"), true}, {hex("03 03 01 02 03"), false},
      {hex("03 02 01 02"), false},      {hex("04 00"), false},
      {hex("01 02 ff 01"), true},       {hex("02 01 ff"), false},
      {hex("06 00 01 00 07"), true},    {hex("10 00 01 00 02"), true},
  };
  orv_sClass_Modbus_ModuleMsg description{};
  Bytes area(3);
  io_sCardLocalMsg msg{&description, area};
  msg.no_di = 9;  // Two bytes of bits; the three bytes of the area take two registers.

  for (const auto& c : cases)
    EXPECT_EQ(holds_data_asked(msg, parse_answer(c.pdu).value()), c.is_whole) << testing::PrintToString(c.pdu);
}

}  // namespace
}  // namespace orv::modbus
