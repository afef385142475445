/*
 * Builds cards from loose channels, lays them over byte areas and compares the bytes and values
 * that pass between the two. Channels are added to a BusCard first; its read() and write() then
 * lay the card out and convert it in one go, so a changed range, order or class is taken up by the
 * next pass. Tests that must see a pass without a new layout call the driver's function
 * themselves. The last two tests also load a node, because they need named objects and attribute
 * references.
 */
#include "io/bus_area.h"

#include <array>
#include <cmath>

#include <gmock/gmock.h>

#include "tests/io/loose_card.h"
#include "tests/support/bytes.h"
#include "tests/support/io_test.h"

namespace test {
namespace {

using orv::io::BusLayout;
using testing::ElementsAre;

constexpr auto kLittle = orv_eByteOrderingEnum_LittleEndian;
constexpr auto kBig = orv_eByteOrderingEnum_BigEndian;
constexpr auto kIntel = orv_eFloatRepEnum_FloatIntel;
constexpr auto kIeee = orv_eFloatRepEnum_FloatIEEE;
constexpr auto kInt16 = orv_eDataRepEnum_Int16;
constexpr auto kBit8 = orv_eDataRepEnum_Bit8;
constexpr auto kBit16 = orv_eDataRepEnum_Bit16;
constexpr auto kFloat = orv_eDataRepEnum_Float32;

/// Each read and write lays the card out afresh, over an area of exactly the size in use.
struct BusCard : LooseCard {
  // Gives the start and size of the input and the output part, which are counted separately and
  // both from the card's own offset. Laying out also derives the conversion coefficients from the
  // ranges, and sets offset, size and mask in the channels.
  BusLayout lay_out(io_eAlignment alignment = io_eAlignment_Packed) {
    BusLayout layout;
    io_bus_card_init(&ctx, &card, &layout.input.offset, &layout.input.size, &layout.output.offset, &layout.output.size,
                     order, alignment);
    return layout;
  }

  // The area has to include the bytes in front of the card: with an offset of 1 and one input byte
  // it has 2. A failed ASSERT leaves just this helper, so the caller goes on with the old values.
  void read(const Bytes& area, const std::uint8_t* diagnosis = nullptr) {
    ASSERT_EQ(card.offset + lay_out().input.end(), area.size());
    io_bus_card_read(&ctx, nullptr, &card, area.data(), diagnosis, order, floats);
  }

  // The fill shows which bytes or bits the pass has left alone, since these keep it. Bytes in
  // front of the card's offset are part of the result.
  Bytes write(std::uint8_t fill = 0) {
    Bytes area(card.offset + lay_out().output.end(), fill);
    io_bus_card_write(&ctx, &card, area.data(), order, floats);
    return area;
  }

  // Size is the room on the bus in bytes, while kCount is what the signal holds, so either can be
  // the smaller one. Characters are split into two strings: a kCount of 4 makes 2 strings of 2
  // characters.
  template <class Value, std::size_t kCount, class Channel>
  auto& add_block(orv_tCid cid, orv_eType type, orv_eDataRepEnum rep, int size) {
    auto& point = add<Channel, orv_sClass_Bi, std::array<Value, kCount>>(cid, rep);
    point.channel.Size = size;
    last().SigType = type;
    last().SigElem = type == orv_eType_String ? 2 : kCount;
    last().SigStrSize = kCount / 2;
    return point;
  }

  std::vector<orv_tUInt32> each(orv_tUInt32 io_sChannel::*field) const {
    std::vector<orv_tUInt32> values;
    for (const io_sChannel& entry : orv::io::channels(card)) values.push_back(entry.*field);
    return values;
  }

  orv_eByteOrderingEnum order = kBig;
  orv_eFloatRepEnum floats = kIntel;
};

// The values have at most 24 significant bits, so that a float carries them exactly. 0xF1020300
// manages this by ending in a zero byte.
TEST(BusArea, NumbersTravelInEitherByteOrder) {
  const struct {
    orv_eDataRepEnum rep;
    Bytes big_endian;
    std::int64_t value;
  } cases[] = {
      {orv_eDataRepEnum_Int8, {0xFE}, -2},
      {orv_eDataRepEnum_UInt8, {0xFE}, 254},
      {orv_eDataRepEnum_Int16, {0xFF, 0xFE}, -2},
      {orv_eDataRepEnum_UInt16, {0xFF, 0xFE}, 65534},
      {orv_eDataRepEnum_Int24, {0xFF, 0xFF, 0xFE}, -2},
      {orv_eDataRepEnum_Int24, {0x01, 0x02, 0x03}, 0x010203},
      {orv_eDataRepEnum_UInt24, {0xFF, 0xFF, 0xFE}, 16777214},
      {orv_eDataRepEnum_Int32, {0xFF, 0xFE, 0xFD, 0xFC}, -66052},
      {orv_eDataRepEnum_UInt32, {0xF1, 0x02, 0x03, 0x00}, 0xF1020300},
  };
  for (const auto& c : cases) {
    for (const auto order : {kBig, kLittle}) {
      SCOPED_TRACE(testing::Message() << "representation " << c.rep << ", order " << order);
      // The area holds the number twice, for the analog and the integer channel. FF FE becomes FF
      // FE FF FE, or FE FF FE FF for little endian.
      Bytes twice = order == kBig ? c.big_endian : Bytes(c.big_endian.rbegin(), c.big_endian.rend());
      twice.resize(2 * c.big_endian.size());
      std::copy_n(twice.begin(), c.big_endian.size(), twice.begin() + c.big_endian.size());

      BusCard bus;
      bus.order = order;
      auto& analog = bus.add_ai(c.rep);
      auto& integer = bus.add_ii(c.rep);
      bus.add_ao(c.rep).value = static_cast<float>(c.value);
      bus.add_io(c.rep).value = static_cast<int>(c.value);

      bus.read(twice);
      EXPECT_EQ(analog.value, static_cast<float>(c.value));
      // The raw value keeps the low 16 bits: -2 shows as 0xFFFE and 0x010203 as 0x0203.
      EXPECT_EQ(analog.signal.RawValue, static_cast<orv_tUInt16>(c.value));
      EXPECT_EQ(integer.value, static_cast<int>(c.value));
      EXPECT_EQ(bus.write(), twice);
    }
  }
}

TEST(BusArea, FloatsAreSwappedOnceForBigEndianOrIeee) {
  // These are the bytes of -2.5, 0xC0200000, with the highest first. Big endian and IEEE each ask
  // for this order, and both together must not swap it back.
  const Bytes swapped = {0xC0, 0x20, 0x00, 0x00};
  const Bytes plain = {0x00, 0x00, 0x20, 0xC0};
  const std::tuple<orv_eByteOrderingEnum, orv_eFloatRepEnum, Bytes> cases[] = {
      {kLittle, kIntel, plain}, {kLittle, kIeee, swapped}, {kBig, kIntel, swapped}, {kBig, kIeee, swapped}};

  for (const auto& [order, floats, bytes] : cases) {
    BusCard bus;
    bus.order = order;
    bus.floats = floats;
    auto& in = bus.add_ai(kFloat);
    bus.add_ao(kFloat).value = -2.5F;

    bus.read(bytes);
    EXPECT_EQ(in.value, -2.5F);
    // The raw value of a float is rounded away from zero at the half: -2.5 becomes -3, which is
    // 0xFFFD in 16 bits.
    EXPECT_EQ(in.signal.RawValue, 0xFFFD);
    EXPECT_EQ(bus.write(), bytes);
  }
}

TEST(BusArea, ChannelsThatAreNotConvertedKeepTheirRoomAndTheirValues) {
  BusCard bus;
  bus.card.offset = 1;
  auto& wide = bus.add_ai(orv_eDataRepEnum_Int64);
  auto& off = bus.add_ai(kInt16);
  auto& table = bus.add<orv_sClass_ChanAit, orv_sClass_Ai, float>(orv_eClass_ChanAit, kInt16);
  auto& unconnected = bus.add_ii(kInt16);
  orv::io::leave_out(bus.last());
  auto& converted = bus.add_ii(orv_eDataRepEnum_UInt8);
  off.channel.ConversionOn = 0;
  wide.value = off.value = table.value = unconnected.value = 7;

  // The 16 bytes are 1 of offset, 8 for the Int64, three times 2 for the Int16 channels and 1 for
  // the UInt8. The 99 in the last byte arrives only if each skipped channel has kept its room.
  Bytes area(16, 1);
  area.back() = 99;
  bus.read(area);
  EXPECT_THAT((std::array{wide.value, off.value, table.value, float(unconnected.value)}), testing::Each(7));
  EXPECT_EQ(converted.value, 99);
}

TEST(BusArea, DigitalChannelsShareWords) {
  BusCard bus;
  bus.add_di(kBit16, 3);  // Opens a word, although it is not number 0.
  bus.add_di(kBit16, 8);
  bus.add_ai(kInt16);
  bus.add_di(orv_eDataRepEnum_Bit32, 0);
  bus.add_di(orv_eDataRepEnum_Bit32, 33);
  bus.add<orv_sClass_ChanD, orv_sClass_Do, orv_tBoolean>(orv_eClass_ChanD, kBit8, 2).channel.Type =
      orv_eDChanTypeEnum_Do;
  bus.add<orv_sClass_ChanCo, orv_sClass_Co, int>(orv_eClass_ChanCo, {});
  bus.add_do(kBit8, 0);

  const BusLayout layout = bus.lay_out();
  // Bit channels share a word until its size changes or a number 0 opens the next. In the output
  // part the Bit8 channel 2 lies in byte 0, so channel 0 starts byte 1. The counter in between
  // takes no room.
  EXPECT_THAT(bus.each(&io_sChannel::offset), ElementsAre(0, 0, 2, 4, 4, 0, 0, 1));
  EXPECT_THAT(bus.each(&io_sChannel::size), ElementsAre(2, 2, 2, 4, 4, 1, 0, 1));
  // A mask applies to the word as it lies in memory, without swapping. In big-endian order bit 3
  // of 16 is in the second byte, so 0x0008 becomes 0x0800. Number 33 counts as 33 - 32 = 1 within
  // its 32 bits.
  EXPECT_THAT(bus.each(&io_sChannel::mask), ElementsAre(0x0800, 0x0001, 0, 0x01000000, 0x02000000, 4, 0, 1));

  orv_tUInt32 input = 100;
  orv_tUInt32 output = 200;
  // The sizes are added to what the variables hold: 100 + 8 and 200 + 2.
  io_bus_card_area_size(&bus.ctx, &bus.card, &input, &output);
  EXPECT_THAT((std::array{layout.input.end(), layout.output.end(), input, output}), ElementsAre(8, 2, 108, 202));
}

TEST(BusArea, PowerlinkAlignsEachChannelToItsSize) {
  BusCard bus;
  for (const auto rep : {orv_eDataRepEnum_Int8, orv_eDataRepEnum_Int32, orv_eDataRepEnum_Int24, kInt16})
    bus.add_ii(rep);

  EXPECT_EQ(bus.lay_out(io_eAlignment_Powerlink).input.end(), 14);
  // Each offset is rounded up to a multiple of the channel's own size: the Int32 moves from 1 to
  // 4, the Int24 from 8 to 9, as 3 does not divide 8, and the Int16 follows at 12 and ends at 14.
  EXPECT_THAT(bus.each(&io_sChannel::offset), ElementsAre(0, 4, 9, 12));
}

TEST(BusArea, BitsAreInvertedAndLeaveTheirNeighbours) {
  BusCard bus;
  auto& plain = bus.add_di(kBit16, 0);
  auto& inverted = bus.add_di(kBit16, 9);
  auto& either = bus.add<orv_sClass_ChanD, orv_sClass_Di, orv_tBoolean>(orv_eClass_ChanD, kBit16, 15);
  inverted.channel.InvertOn = 1;
  // Bit 16 is set to show that reading replaces the low part of the cell and leaves what is above
  // it.
  inverted.value = 0x10001;

  // Highest byte first this is 0x8201, with bits 0, 9 and 15 set. Bit 9 is inverted and therefore
  // reads 0.
  bus.read({0x82, 0x01});
  EXPECT_THAT((std::array{plain.value, inverted.value, either.value}), ElementsAre(1, 0x10000, 1));

  bus.add_do(kBit16, 0).value = 1;
  bus.add_do(kBit16, 1).value = 0;
  bus.add_do(kBit16, 8).channel.InvertOn = 1;
  auto& true_but_not_one = bus.add_do(kBit16, 9);
  true_but_not_one.channel.InvertOn = 1;
  // A value of 2 counts as true, so inverted it must give 0; flipping its bits would leave it
  // nonzero.
  true_but_not_one.value = 2;
  EXPECT_THAT(bus.write(0x00), ElementsAre(0x01, 0x01));
  // Bits 0 and 8 are written as 1, bits 1 and 9 as 0. Starting from ones, each byte ends as 0xFD,
  // so the cleared bits are really cleared and the unused ones stay.
  EXPECT_THAT(bus.write(0xFF), ElementsAre(0xFD, 0xFD));
}

TEST(BusArea, FixedValuesBeatTestValuesWhichBeatSignals) {
  BusCard bus;
  auto& analog = bus.add_ao(orv_eDataRepEnum_Int8);
  auto& integer = bus.add_io(orv_eDataRepEnum_Int8);
  auto& digital = bus.add_do(kBit8, 0);
  // The digital test value stays 0, so that it differs from the signal and the fixed value, which
  // are both 1.
  analog.value = integer.value = digital.value = digital.channel.FixedOutValue = 1;
  analog.channel.TestValue = integer.channel.TestValue = 2;
  analog.channel.FixedOutValue = integer.channel.FixedOutValue = 3;
  EXPECT_THAT(bus.write(), ElementsAre(1, 1, 1));

  analog.channel.TestOn = integer.channel.TestOn = digital.channel.TestOn = 1;
  // The break alone changes nothing here: without the selection of fixed outputs the test values
  // still win.
  bus.node.EmergBreakTrue = 1;
  EXPECT_THAT(bus.write(), ElementsAre(2, 2, 0));

  bus.node.EmergBreakSelect = orv_eEmergBreakSelect_FixedOutput;
  EXPECT_THAT(bus.write(), ElementsAre(3, 3, 1));
}

TEST(BusArea, AnalogOutputsAreLimitedAndRounded) {
  BusCard bus;
  auto& out = bus.add_ao(orv_eDataRepEnum_Int8);
  // 20 raw steps for 10 units make a factor of 2. 1.25 gives 2.5 and is rounded to 3, while 12 is
  // first held at 10 and gives 20.
  scale(out.channel, 20, 10);

  const std::pair<float, int> cases[] = {{1.25F, 3}, {-1.25F, -3}, {1.2F, 2}, {12, 20}, {-INFINITY, -20}, {NAN, 0}};
  for (const auto& [value, raw] : cases) {
    out.value = value;
    // The fill of 0x55 proves that the 0 for NaN is written and not just left over.
    EXPECT_THAT(bus.write(0x55), ElementsAre(static_cast<std::uint8_t>(raw))) << value;
    EXPECT_EQ(out.signal.RawValue, static_cast<orv_tUInt16>(raw));
  }
}

// A valve that closes as its signal rises: 0 % is 20 mA and 100 % is 4 mA, on a card that writes 0 to 20 mA as 0 to
// 32000. Its actual range runs from 100 down to 0, and a value is held between those ends all the same.
TEST(BusArea, AnalogOutputsAreHeldWithinARangeThatRunsDown) {
  BusCard bus;
  auto& out = bus.add_ao(kInt16);
  out.channel.RawValRangeLow = out.channel.ChannelSigValRangeLow = out.channel.ActValRangeHigh = 0;
  out.channel.RawValRangeHigh = 32000;
  out.channel.ChannelSigValRangeHigh = out.channel.SensorSigValRangeHigh = 20;
  out.channel.SensorSigValRangeLow = 4;
  // The low ends belong together, so 100 % goes with 4 mA. An actual value of 25 gives 4 + 16 × 75
  // / 100 = 16 mA. Holding a value by taking the low end as the smaller would fail here, since 100
  // is above 0.
  out.channel.ActValRangeLow = 100;

  const struct {
    float actual;
    Bytes raw;
  } settings[] = {
      {25, {0x64, 0x00}},   // 16 mA: 25600
      {120, {0x19, 0x00}},  // 4 mA: 6400
      {-5, {0x7D, 0x00}},   // 20 mA: 32000
  };
  for (const auto& setting : settings) {
    out.value = setting.actual;
    EXPECT_EQ(bus.write(), setting.raw) << setting.actual;
  }
}

// What a representation cannot hold goes out as its nearest end, not as the low bytes of a number beyond it.
TEST(BusArea, AnalogOutputsStayWithinTheirRepresentation) {
  // The column shown is the low 16 bits of the value after limiting: -200 is held at -128, which
  // is 0x80 on the bus and 0xFF80 as a raw value. 255.6 would round to 256 and leave 0 in a byte,
  // so it has to be held at 255.
  const struct {
    orv_eDataRepEnum rep;
    float value;
    Bytes big_endian;
    orv_tUInt16 shown;
  } cases[] = {
      {orv_eDataRepEnum_Int32, 0x1p31F, {0x7F, 0xFF, 0xFF, 0xFF}, 0xFFFF},  // The float nearest to the largest Int32.
      {orv_eDataRepEnum_UInt32, 0x1p32F, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFF},
      {orv_eDataRepEnum_UInt32, -3, {0x00, 0x00, 0x00, 0x00}, 0},
      {orv_eDataRepEnum_Int24, 0x1p23F, {0x7F, 0xFF, 0xFF}, 0xFFFF},
      {orv_eDataRepEnum_UInt24, 0x1p24F, {0xFF, 0xFF, 0xFF}, 0xFFFF},
      {orv_eDataRepEnum_Int16, 40000, {0x7F, 0xFF}, 0x7FFF},
      {orv_eDataRepEnum_UInt16, -3, {0x00, 0x00}, 0},
      {orv_eDataRepEnum_Int8, -200, {0x80}, 0xFF80},
      {orv_eDataRepEnum_UInt8, 255.6F, {0xFF}, 0xFF},
  };
  for (const auto& c : cases) {
    BusCard bus;
    auto& out = bus.add_ao(c.rep);
    out.value = c.value;
    EXPECT_EQ(bus.write(), c.big_endian) << c.rep << " " << c.value;
    EXPECT_EQ(out.signal.RawValue, c.shown) << c.rep << " " << c.value;
  }

  BusCard bus;
  // Elements of a block are limited like single channels. The 2 bytes of room hold one Int16.
  bus.add_block<float, 1, orv_sClass_ChanBo>(orv_eClass_ChanBo, orv_eType_Float32, kInt16, 2).value = {40000};
  EXPECT_THAT(bus.write(), ElementsAre(0x7F, 0xFF));
}

TEST(BusArea, AnalogInputsAreScaledAndFiltered) {
  BusCard bus;
  auto& in = bus.add_ai(orv_eDataRepEnum_UInt8);
  // 100 raw steps for 1000 units make a factor of 10, so the raw 10 reads 100.
  scale(in.channel, 100, 1000);
  bus.read({10});
  EXPECT_EQ(in.value, 100);
  EXPECT_EQ(in.signal.SigValue, 10);

  in.signal.FilterType = 1;
  in.signal.FilterAttribute[0] = 0.4F;
  bus.read({50});
  // The raw 50 stands for 500. With an attribute of 0.4 the filter goes a quarter of the way from
  // the old value: 100 + 400 / 4 = 200.
  EXPECT_FLOAT_EQ(in.value, 200);

  in.signal.FilterAttribute[0] = 0.1F;
  scale(in.channel, 100, 200);
  in.channel.CalculateNewCoef = 1;
  const std::uint8_t raw = 50;
  // Called directly, because read() would lay the card out again and so hide whether the flag
  // works. With the new ranges the factor is 2 and 50 gives 100, the old factor of 10 would give
  // 500. The pass clears the flag once the coefficients are renewed.
  io_bus_card_read(&bus.ctx, nullptr, &bus.card, &raw, nullptr, kBig, kIntel);
  EXPECT_EQ(in.value, 100);
  EXPECT_EQ(in.channel.CalculateNewCoef, 0);

  // A sensor type outside the known 0 to 4 gives 0 instead of keeping the last value.
  in.channel.SensorPolyType = 5;
  bus.read({50});
  EXPECT_EQ(in.value, 0);
}

/// As in the examples of docs/io.md: the card has 0 to 20 mA as 0 to 32000, and the sensor's 4 to 20 mA are 0 to
/// `full` in the plant.
void set_ranges_of_the_guide(auto& channel, float full) {
  channel.RawValRangeLow = channel.ChannelSigValRangeLow = channel.ActValRangeLow = 0;
  channel.RawValRangeHigh = 32000;
  channel.ChannelSigValRangeHigh = channel.SensorSigValRangeHigh = 20;
  channel.SensorSigValRangeLow = 4;
  channel.ActValRangeHigh = full;
}

TEST(BusArea, ConvertsTheGuidesAnalogExamples) {
  BusCard bus;
  auto& in = bus.add_ai(kInt16);   // A pressure transmitter for 0 to 10 bar.
  auto& out = bus.add_ao(kInt16);  // A valve, 0 to 100 % open.
  set_ranges_of_the_guide(in.channel, 10);
  set_ranges_of_the_guide(out.channel, 100);
  in.channel.SensorPolyType = 1;
  bus.lay_out();

  // The first pair leads from raw to mA: 20 / 32000 = 0.000625. The sensor pair leads straight
  // from raw to bar: 10 bar over 16 mA is 0.625 per mA, times 0.000625 is 0.000390625, and 4 mA
  // shift it by -2.5.
  EXPECT_FLOAT_EQ(in.channel.SigValPolyCoef1, 0.000625F);
  EXPECT_NEAR(in.channel.SigValPolyCoef0, 0, 1e-6);
  EXPECT_FLOAT_EQ(in.channel.SensorPolyCoef1, 0.000390625F);
  EXPECT_FLOAT_EQ(in.channel.SensorPolyCoef0, -2.5F);
  // Outputs go the other way: 16 mA over 100 % is 0.16 per cent, starting at 4 mA. In raw steps,
  // at 1600 per mA, that is 256 per cent, starting at 6400.
  EXPECT_FLOAT_EQ(out.channel.SigValPolyCoef1, 0.16F);
  EXPECT_FLOAT_EQ(out.channel.SigValPolyCoef0, 4);
  EXPECT_FLOAT_EQ(out.channel.OutPolyCoef1, 256);
  EXPECT_FLOAT_EQ(out.channel.OutPolyCoef0, 6400);

  // Inputs are not held to their range: 0 mA reads -2.5 bar, which lets the plant notice a broken
  // wire. With sensor type 0 the actual value is the signal in mA.
  const struct {
    orv_tUInt32 sensor_type;
    Bytes raw;
    float milliamperes;
    float actual;
  } readings[] = {
      {1, {0x32, 0x00}, 8, 2.5F},  // 12800
      {1, {0x19, 0x00}, 4, 0},     // 6400
      {1, {0x00, 0x00}, 0, -2.5F},
      {0, {0x32, 0x00}, 8, 8},
  };
  for (const auto& reading : readings) {
    in.channel.SensorPolyType = reading.sensor_type;
    bus.read(reading.raw);
    EXPECT_NEAR(in.signal.SigValue, reading.milliamperes, 1e-5) << testing::PrintToString(reading.raw);
    EXPECT_NEAR(in.value, reading.actual, 1e-5) << testing::PrintToString(reading.raw);
  }

  const struct {
    float actual;
    float milliamperes;
    Bytes raw;
  } settings[] = {
      {25, 8, {0x32, 0x00}},    // 12800
      {120, 20, {0x7D, 0x00}},  // 32000
      {-5, 4, {0x19, 0x00}},
  };
  // Outputs, unlike inputs, are held to the range: 120 goes out as 100 % and -5 as 0 %. The signal
  // value shows the mA after that limit.
  for (const auto& setting : settings) {
    out.value = setting.actual;
    EXPECT_EQ(bus.write(), setting.raw) << setting.actual;
    EXPECT_FLOAT_EQ(out.signal.SigValue, setting.milliamperes) << setting.actual;
  }
}

// The pass asks for the bodies of channels ahead of the one that it converts; 40 entries fill the card's array.
TEST(BusArea, EveryChannelOfALongCardIsRead) {
  for (const int count : {1, 16, 17, 40}) {
    SCOPED_TRACE(testing::Message() << count << " channels");
    BusCard bus;
    std::vector<const float*> values;
    Bytes area;
    for (std::uint8_t raw = 1; raw <= count; ++raw) {
      // The pointers are kept while further channels are added, so the card must not move the
      // channels it already has.
      values.push_back(&bus.add_ai(kInt16).value);
      // Each channel gets its own number, 0x0101 and upwards, so a channel that is skipped or read
      // from its neighbour's place shows.
      area.insert(area.end(), {0x01, raw});
    }

    bus.read(area);
    for (int i = 0; i < count; ++i) EXPECT_EQ(*values[i], 0x0101 + i) << "channel " << i;
  }
}

TEST(BusArea, FilteredFloatInputRecoversFromNonFiniteReadings) {
  BusCard bus;
  auto& in = bus.add_ai(kFloat);
  in.signal.FilterType = 1;
  in.signal.FilterAttribute[0] = 0.4F;

  // With these settings a finite step is taken by a quarter, 0 to 50 giving 12.5. A cell that
  // holds NaN or an infinity cannot be filtered from, because the sum would stay non-finite for
  // good, so the next reading is taken whole.
  const struct {
    Bytes big_endian;
    float value;
  } scans[] = {
      {{0x42, 0x48, 0x00, 0x00}, 12.5F},      // 50, filtered from a cell of 0
      {{0x7F, 0xC0, 0x00, 0x00}, NAN},        // NaN
      {{0x42, 0x48, 0x00, 0x00}, 50},         // 50, taken whole
      {{0x7F, 0x80, 0x00, 0x00}, INFINITY},   // infinity
      {{0xFF, 0x80, 0x00, 0x00}, -INFINITY},  // minus infinity
      {{0x42, 0x48, 0x00, 0x00}, 50},         // 50, taken whole
      {{0x42, 0xC8, 0x00, 0x00}, 62.5F},      // 100, filtered from 50
  };
  for (const auto& scan : scans) {
    bus.read(scan.big_endian);
    // NaN is not equal to itself, so EXPECT_EQ could not confirm it.
    if (std::isnan(scan.value))
      EXPECT_TRUE(std::isnan(in.value));
    else
      EXPECT_EQ(in.value, scan.value);
  }
}

// A device that sends NaN for a failed sensor must not read as a flow of 0.
TEST(BusArea, NotANumberPassesEverySensorType) {
  BusCard bus;
  auto& in = bus.add_ai(kFloat);
  in.channel.SigValPolyCoef1 = in.channel.SensorPolyCoef1 = in.channel.SensorPolyCoef2 = 1;
  // Comparisons with NaN are false, so a sensor formula that tests the sign of its value could
  // fall into a branch that gives 0. All the types are therefore tried with the same reading.
  for (const orv_tUInt32 type : {0, 1, 2, 3, 4}) {
    in.channel.SensorPolyType = type;
    bus.read({0x7F, 0xC0, 0x00, 0x00});
    EXPECT_TRUE(std::isnan(in.value)) << "type " << type << ": " << in.value;
  }
}

TEST(BusArea, BlocksMoveWhatBothChannelAndSignalHold) {
  // The first and third argument are empty objects that merely carry their types into the lambda.
  // The one area serves both directions: inputs are read from it, and outputs must reproduce it.
  const auto check = []<class Channel, class Blob>(Channel, orv_tCid cid, Blob, orv_tCid blob_class) {
    BusCard bus;
    auto& integers = bus.add_block<int, 3, Channel>(cid, orv_eType_Int32, kInt16, 5);
    auto& floats = bus.add_block<float, 2, Channel>(cid, orv_eType_Float32, orv_eDataRepEnum_Int8, 3);
    auto& text = bus.add_block<char, 4, Channel>(cid, orv_eType_String, orv_eDataRepEnum_UInt8, 5);
    auto& blob = bus.add_block<std::uint8_t, 4, Blob>(blob_class, {}, {}, 3);
    scale(floats.channel, 100, 50);
    // 0x55 marks room that the channel has but the signal does not fill, or that is too small for
    // a whole element. The 5 bytes of integers hold two Int16, so the third value stays 0. The
    // floats have a factor of 0.5, so 3 gives 1.5 and 0xFC, which is -4, gives -2.
    const Bytes area = {0xFF, 0xFE, 0x01, 0x02, 0x55, 0x03, 0xFC, 0x55, 'a', 'b', 'c', 'd', 0x55, 7, 8, 0x55};
    const auto values = std::tuple(std::array{-2, 258, 0}, std::array{1.5F, -2.0F}, std::array{'a', 'b', 'c', 'd'},
                                   std::array<std::uint8_t, 4>{7, 8});

    if (cid == orv_eClass_ChanBi) {
      bus.read(area);
      EXPECT_EQ(std::tie(integers.value, floats.value, text.value, blob.value), values);
    } else {
      std::tie(integers.value, floats.value, text.value, blob.value) = values;
      // The write starts from 0x55, so equal areas mean that the spare bytes were not touched.
      EXPECT_EQ(bus.write(0x55), area);
    }
  };
  check(orv_sClass_ChanBi{}, orv_eClass_ChanBi, orv_sClass_ChanBiBlob{}, orv_eClass_ChanBiBlob);
  check(orv_sClass_ChanBo{}, orv_eClass_ChanBo, orv_sClass_ChanBoBlob{}, orv_eClass_ChanBoBlob);
}

TEST(BusArea, DiagnosticChannelsComeFromTheirOwnArea) {
  BusCard bus;
  bus.card.offset = 1;
  auto& diagnostic = bus.add_ii(orv_eDataRepEnum_UInt8);
  bus.last().udata = orv::io::kDiagnosticChannel;

  // Without a diagnosis the channel is skipped; it must not take the 2 that lies at its place in
  // the input area.
  bus.read({1, 2});
  EXPECT_EQ(diagnostic.value, 0);
  const std::uint8_t diagnosis = 9;
  // The diagnosis is a single byte, so the card's offset of 1 must not be applied to it.
  bus.read({1, 2}, &diagnosis);
  EXPECT_EQ(diagnostic.value, 9);

  EXPECT_TRUE(orv::io::layout_fits(bus.card, {.diagnostic = 1}));
  EXPECT_FALSE(orv::io::layout_fits(bus.card, {.input = 100}));
}

using BusAreaOnNode = IoTest;

TEST_F(BusAreaOnNode, ChannelsThatReachBeyondTheirAreaAreLeftOut) {
  const auto named = plant.add<orv_sClass_ChanDo>("Wide");
  load();

  BusCard bus;
  bus.card.offset = 2;
  bus.add_ai(kInt16);
  bus.add_do(kBit8, 0).value = 1;
  bus.add_do(orv_eDataRepEnum_Bit32, 1).value = 1;  // Shares a word that is narrower than its own.
  bus.last().ChanAref = named.aref();
  bus.lay_out();
  // The limits include the card's offset of 2: two input bytes end at 4, and the 32-bit word,
  // starting with the first output byte, ends at 6. One byte less on either side does not fit.
  EXPECT_TRUE(orv::io::layout_fits(bus.card, {4, 6}));
  EXPECT_FALSE(orv::io::layout_fits(bus.card, {3, 6}));
  EXPECT_FALSE(orv::io::layout_fits(bus.card, {4, 5}));

  orv::io::leave_out_misfits(bus.card, {4, 3});
  EXPECT_THAT(log.lines(), ElementsAre("E IO init error: channel outside its data area Plant:Wide"));
  // With the output area ending at 3 only the 8-bit channel remains, so the card shrinks to 2 + 1
  // bytes and bit 1 of the other channel is not set.
  EXPECT_THAT(bus.write(), ElementsAre(0, 0, 1));
}

TEST_F(BusAreaOnNode, DiagnosticChannelsAreKnownByTheirAttributeName) {
  struct Body {
    orv_sClass_ChanIi Diag_Station;
    orv_sClass_ChanIi Value;
  };
  plant.classes.define<Body>("Module", 0xfaf00008).with({ORV_MEMBER(Diag_Station), ORV_MEMBER(Value)});
  // The object's own name begins with Diag_ as well, to show that it does not count: neither the
  // module itself nor its member Value is taken for a diagnostic channel.
  const auto module = plant.add<Body>("Diag_Module");
  load();

  const auto diagnostic = [](orv_sAttrRef aref) { return is_diag(&aref); };
  EXPECT_TRUE(diagnostic(module.part(module->Diag_Station).aref()));
  EXPECT_FALSE(diagnostic(module.part(module->Value).aref()));
  EXPECT_FALSE(diagnostic(module.aref()));
  EXPECT_FALSE(diagnostic({}));
}

}  // namespace
}  // namespace test
