/*
 * Calls serve() directly with requests that have neither header nor checksum, and compares the
 * answer and the input bytes with what is expected, without a line, a socket or a thread. One
 * service with two units is built over plain byte vectors. Reads take from the outputs and writes
 * go to the inputs, so a mix-up of the two directions shows. Fixed tables cover the functions and
 * the order of the refusals, while a bit-by-bit model and random requests cover offsets and damage
 * that the tables leave out.
 */
#include "drivers/modbus/serving.h"

#include <random>

#include "tests/drivers/modbus/modbus_test.h"

namespace orv::modbus {
namespace {

using namespace test;

/// Unit 1 has two register bytes and then a digital group of three bytes, in each direction. Its registers begin at
/// 0x100 for reading and 0x200 for writing, its bits at 0x300 and 0x400. Unit 2 has 300 bytes at address 0.
class Serving : public testing::Test {
 protected:
  // The answer lies in the local buffer, so it is copied before the buffer goes away.
  Bytes ask(const Bytes& request, std::uint8_t unit = 1) {
    FrameBuffer buffer;
    return copy_of(serve(service, unit, request, buffer));
  }

  // Bits count from the lowest of each byte: number 10 is bit 2 of byte 1.
  static bool bit(const Bytes& bytes, int number) { return (bytes.at(number / 8) >> number % 8 & 1) != 0; }

  // The digital bytes have both set and clear bits, so that a stray write of either kind shows.
  const Bytes untouched = hex("00 00 f0 f0 f0");
  Bytes inputs = untouched;
  Bytes outputs = hex("12 34 a5 3c 81");
  Bytes large = Bytes(300);
  orv_tUInt16 units[2] = {1, 2};
  // The service keeps pointers to the units and addresses, so a test can still change them here
  // after the service is built.
  orv_tUInt32 read_reg = 0x100, write_reg = 0x200, read_dig = 0x300, write_dig = 0x400;
  // Declared last, because it refers to the members above. The pair {2, 3} is the digital group,
  // three bytes from byte 2.
  Service service{&tcp::kTransport,
                  {{&units[0], {inputs, {2, 3}, &write_reg, &write_dig}, {outputs, {2, 3}, &read_reg, &read_dig}},
                   {&units[1], {large, {0, 300}}, {large, {0, 300}}}}};
};

TEST_F(Serving, ReadsComeFromTheOutputPart) {
  // Registers may run on into the digital group, as the first case does. Ten bits from bit 3 of a5
  // 3c are packed anew from the lowest bit: 0,0,1,0,1,0,0,1 gives 94, and 1,1 gives 03.
  const struct {
    const char* request;
    const char* answer;
  } cases[] = {
      {"03 01 00 00 02", "03 04 12 34 a5 3c"}, {"04 01 00 00 01", "04 02 12 34"},
      {"03 01 01 00 02", "03 04 34 a5 3c 81"},  // An address counts bytes.
      {"01 03 00 00 18", "01 03 a5 3c 81"},    {"02 03 03 00 0a", "02 02 94 03"},
      {"01 03 07 00 02", "01 01 01"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(hex(c.request)), hex(c.answer)) << c.request;
}

TEST_F(Serving, WritesGoToTheInputPart) {
  // Coil 9 is bit 1 of the second digital byte, so f0 becomes f2. Of the three bits from 0d only
  // 101 is written, which makes f5 and leaves the fourth bit alone.
  const struct {
    const char* request;
    const char* inputs;
  } cases[] = {
      {"05 04 09 ff 00", "00 00 f0 f2 f0"},
      {"05 04 17 00 00", "00 00 f0 f0 70"},
      {"05 04 00 12 34", "00 00 f0 f0 f0"},
      {"06 02 03 ab cd", "00 00 f0 ab cd"},
      {"0f 04 00 00 03 01 0d", "00 00 f5 f0 f0"},
      {"10 02 00 00 02 04 01 02 03 04", "01 02 03 04 f0"},
      {"10 02 01 00 01 63 01 02 03 04", "00 01 02 f0 f0"},  // The byte count is not looked at.
  };
  for (const auto& c : cases) {
    // Copied in place, because the service writes to this same storage.
    std::ranges::copy(untouched, inputs.begin());
    const Bytes request = hex(c.request);
    // A write is answered with its own function, address and value or quantity.
    EXPECT_EQ(ask(request), copy_of(ByteView(request).first(5))) << c.request;
    EXPECT_EQ(inputs, hex(c.inputs)) << c.request;
  }
}

TEST_F(Serving, RefusesByQuantityThenUnitThenRange) {
  // Unit 9 does not exist, yet a bad quantity is what its answer names. The refusal sets the high
  // bit of the function, so 11 becomes 91 while 83 and ff stay as they are. 7cf, or 1999, is the
  // largest quantity that gets past the first check, and it then fails by its range.
  const struct {
    const char* request;
    std::uint8_t unit;
    const char* answer;
  } cases[] = {
      {"11", 9, "91 01"},
      {"83 01 00 00 01", 1, "83 01"},
      {"ff", 1, "ff 01"},
      {"2b 0e 02 00", 1, "ab 01"},
      {"2b 0e 01 01", 1, "ab 01"},
      {"2b 0d 01 00", 1, "ab 01"},
      {"03 01 00 00 00", 9, "83 03"},
      {"03 01 00 07 d0", 9, "83 03"},
      {"01 00 00 07 d0", 2, "81 03"},
      {"0f 04 00 00 00 00", 1, "8f 03"},
      {"10 02 00 00 00 00", 1, "90 03"},
      {"03 01 00 00 01", 0, "83 02"},
      {"05 04 00 ff 00", 255, "85 02"},
      {"03 00 ff 00 01", 1, "83 02"},
      {"03 01 04 00 01", 1, "83 02"},
      {"03 01 00 07 cf", 1, "83 02"},
      {"01 02 ff 00 01", 1, "81 02"},
      {"01 03 01 00 18", 1, "81 02"},
      {"05 04 18 ff 00", 1, "85 02"},
      {"06 02 04 ff ff", 1, "86 02"},
      {"0f 04 17 00 02 01 ff", 1, "8f 02"},
      {"10 02 02 00 02 04 01 02 03 04", 1, "90 02"},
  };
  for (const auto& c : cases) EXPECT_EQ(ask(hex(c.request), c.unit), hex(c.answer)) << c.request;
  EXPECT_EQ(inputs, untouched);
}

TEST_F(Serving, RefusesEveryTruncatedRequest) {
  for (const char* whole : {"01 03 00 00 01", "03 01 00 00 01", "05 04 00 ff 00", "06 02 00 ff ff", "2b 0e 01 00",
                            "0f 04 00 00 09 02 ff ff", "10 02 00 00 02 04 ff ff ff ff"}) {
    Bytes request = hex(whole);
    const Bytes refusal{static_cast<std::uint8_t>(request[0] + 0x80), 3};
    // Drops a byte before the first request too, so each proper beginning down to the lone
    // function byte is tried.
    for (request.pop_back(); !request.empty(); request.pop_back()) EXPECT_EQ(ask(request), refusal) << whole;
  }
  EXPECT_EQ(ask({}), Bytes{});
  EXPECT_EQ(inputs, untouched);
}

TEST_F(Serving, TransportsDifferInTheirLimits) {
  // 1999 bits need 250 bytes. Of registers, 127 make 254 bytes, while 128 make 256, which the one
  // byte for the count cannot hold.
  EXPECT_EQ(ask(hex("01 00 00 07 cf"), 2), joined(hex("01 fa"), Bytes(250)));
  EXPECT_EQ(ask(hex("04 00 00 00 7f"), 2), joined(hex("04 fe"), Bytes(254)));
  EXPECT_EQ(ask(hex("03 00 00 00 80"), 2), hex("83 03"));

  // Here 125 registers are the limit, and function 4 is unknown.
  service.transport = &rtu::kTransport;
  EXPECT_EQ(ask(hex("03 00 00 00 7d"), 2), joined(hex("03 fa"), Bytes(250)));
  EXPECT_EQ(ask(hex("03 00 00 00 7e"), 2), hex("83 03"));
  EXPECT_EQ(ask(hex("04 00 00 00 01"), 2), hex("84 01"));
}

TEST_F(Serving, AddressesWrapAtSixteenBits) {
  read_reg = 0xFFFF;
  // Address 0 lies one past 0xFFFF, so the read starts at byte 1 of the outputs.
  EXPECT_EQ(ask(hex("03 00 00 00 01")), hex("03 02 34 a5"));
}

TEST_F(Serving, IdentifiesItselfToAnyUnit) {
  const std::string release = ORV_RELEASE;
  // After the seven leading bytes come three objects, each with its number, its length and its
  // text.
  Bytes expected = hex("2b 0e 01 01 00 00 03  00 07 4f 72 76 61 6e 74 61  01 01 2d  02");
  expected.push_back(release.size());
  EXPECT_EQ(ask(hex("2b 0e 01 00"), 9), joined(expected, {release.begin(), release.end()}));
}

TEST_F(Serving, BitsAtAnyOffsetAgreeWithABitByBitModel) {
  const Bytes pattern = hex("6b d2 4e");
  for (std::uint8_t first = 0; first < 24; ++first) {
    for (std::uint8_t count = 1; first + count <= 24; ++count) {
      const Bytes read = ask({1, 3, first, 0, count});
      ASSERT_EQ(read.size(), 2 + (count + 7) / 8);
      // The data begin at bit 16 of the answer, after the function and the byte count. Bits that
      // fill up the last byte have to be 0.
      for (int i = 0; i < read[1] * 8; ++i) ASSERT_EQ(bit(read, 16 + i), i < count && bit(outputs, 16 + first + i));

      std::ranges::copy(untouched, inputs.begin());
      // Three data bytes are sent even for a single bit, so whatever is written beyond `count`
      // shows up.
      ask(joined({15, 4, first, 0, count, 3}, pattern));
      for (int i = 0; i < 40; ++i) {
        // The bit's place in the pattern: negative before the first written bit, and `count` or
        // more after the last.
        const int written = i - 16 - first;
        ASSERT_EQ(bit(inputs, i), written >= 0 && written < count ? bit(pattern, written) : bit(untouched, i));
      }
    }
  }
}

TEST_F(Serving, RandomRequestsThatAreRefusedChangeNothing) {
  // A fixed seed, so that a failure comes back in the next run.
  std::mt19937 random(1);
  read_reg = write_reg = read_dig = write_dig = 0;

  for (int i = 0; i < 100'000; ++i) {
    Bytes request(1 + random() % 12);
    // Many zeros and otherwise small numbers, with all addresses at 0, so that a good part of the
    // requests hits a known function and a valid range.
    for (std::uint8_t& byte : request) byte = random() % 2 == 0 ? 0 : random() % 24;

    const Bytes before = inputs;
    // No function here reaches 0x80, so a first byte that differs from the request's means a
    // refusal.
    const bool is_refused = ask(request).at(0) != request[0];
    ASSERT_TRUE(!is_refused || inputs == before);
  }
  EXPECT_EQ(outputs, hex("12 34 a5 3c 81"));
}

}  // namespace
}  // namespace orv::modbus
