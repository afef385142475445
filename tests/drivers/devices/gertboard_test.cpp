/*
 * Checks the Gertboard driver by the exact order of its register writes, by the values that reach
 * the channels, and by its status and log. Most tests replace the global register blocks with a
 * fake that records writes. The GertboardMemory tests leave the driver's own blocks in place and
 * give them a plain file as /dev/mem, or one that cannot be opened or mapped.
 */
#include <cmath>
#include <deque>
#include <map>

#include "drivers/devices/bcm2835.h"
#include "drivers/devices/register_blocks.h"
#include "tests/drivers/devices/device_test.h"
#include "tests/support/child_process.h"

namespace test {
namespace {

using namespace orv::devices;
using testing::ElementsAre;

/// The GPIO block as plain memory, and an SPI block with a FIFO and a done bit. Notes every write.
class FakeRegisters final : public RegisterBlocks {
 public:
  void setup_io() override {}
  void restore_io() override {}

  // SPI word 0 shows the done bit unless the test holds it back. Another SPI word takes the next
  // byte from the FIFO, or gives 0 when that is empty.
  std::uint32_t read(Register place) override {
    if (place.block == Block::kGpio) return gpio[place.word];
    if (place.word == 0) return spi_is_stuck ? 0 : 0x10000;
    if (fifo.empty()) return 0;

    const std::uint32_t byte = fifo.front();
    fifo.pop_front();
    return byte;
  }

  void write(Register place, std::uint32_t value) override {
    // GPIO words keep what is written, so a later read-modify-write builds on it; SPI writes are
    // just noted.
    if (place.block == Block::kGpio) gpio[place.word] = value;

    orv_tString32 text;
    orv::format_text(text, "%s%d=%x", place.block == Block::kGpio ? "gpio" : "spi", place.word, value);
    writes_.emplace_back(text);
  }

  std::vector<std::string> take_writes() { return std::exchange(writes_, {}); }

  std::map<int, std::uint32_t> gpio;
  std::deque<std::uint32_t> fifo;
  bool spi_is_stuck = false;

 private:
  std::vector<std::string> writes_;
};

class GertboardCard : public DeviceTest {
 protected:
  auto add_input(const orv_sClass_ChanD& buffer, orv_tUInt16 gpio) {
    return connect_point<Point<orv_sClass_Di, orv_sClass_ChanD>>(card.part(buffer), {}, gpio);
  }

  auto add_output(orv_sClass_ChanD& buffer, orv_tUInt16 gpio) {
    buffer.Type = orv_eDChanTypeEnum_Do;
    return connect_point<Point<orv_sClass_Do, orv_sClass_ChanD>>(card.part(buffer), {}, gpio);
  }

  standin::Object<orv_sClass_Gertboard> card = add_card_in_plain_rack<orv_sClass_Gertboard>();
  RootedFiles files{directory()};
};

class Gertboard : public GertboardCard {
 protected:
  FakeRegisters chip;
  orv::Replacement<RegisterBlocks> replacement{registers, chip};
};

TEST_F(Gertboard, BuffersAreSetUpReadDrivenAndReleased) {
  const auto button = add_input(card->Buf1, 25);
  const auto pump = add_output(card->Buf2, 8);
  add_output(card->Buf12, 31);
  // A pin's function has three bits, with ten pins to a word. Pin 25 as input clears bits 15 to 17
  // of word 2, which turns 0x3fffffff into 0x3ffc7fff; pin 8 as output sets bit 24 of word 0.
  chip.gpio[2] = 0x3fffffff;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_THAT(chip.take_writes(), ElementsAre("gpio2=3ffc7fff", "gpio0=1000000", "gpio3=8", "gpio37=2",
                                              "gpio38=2000000", "gpio37=0", "gpio38=0"));
  EXPECT_EQ(card->Status, IO__SUCCESS);

  // Word 13 holds the levels, here bit 25 for pin 25. Outputs go out as masks: pin 31 is off and
  // lands in word 10, pin 8 is on and lands in word 7.
  chip.gpio[13] = 0x2000000;
  pump.value() = 1;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_EQ(button.value(), 1);
  EXPECT_THAT(chip.take_writes(), ElementsAre("gpio10=80000000", "gpio7=100"));

  EXPECT_EQ(close_io(), IO__SUCCESS);
  EXPECT_THAT(chip.take_writes(), ElementsAre("gpio37=0", "gpio38=2000000", "gpio37=0", "gpio38=0"));
  EXPECT_EQ(card->Status, 0);
}

TEST_F(Gertboard, TheConvertersTakeTheSpiPinsFromTheBuffers) {
  const auto level = connect_point<AiPoint>(card.part(card->AD1));
  const auto valve = connect_point<AoPoint>(card.part(card->DA1));
  // SPI takes pins 7 to 11, so this buffer on pin 8 is dropped. Its value stays 1 after the scan
  // although the pin's level is 0.
  const auto displaced = add_input(card->Buf3, 8);

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_TRUE(log.contains("W GPIO Buf and SPI overlap, 8"));
  EXPECT_THAT(chip.take_writes(), ElementsAre("gpio0=800000", "gpio0=4800000", "gpio0=24800000", "gpio1=4", "gpio1=24",
                                              "spi2=fa", "spi0=10030", "spi0=10000"));

  // The ten-bit result lies one bit up in the two bytes: 0xFD55 shifted right by one, with its low
  // ten bits kept, is 0x2AA.
  chip.fifo = {0xFD, 0x55};
  displaced.value() = 1;
  // This is 2747.5, which must round to 0xABC; cutting it off would give 0xABB.
  valve.value() = 0xABC - 0.5F;
  ASSERT_EQ(scan(), IO__SUCCESS);
  EXPECT_THAT(chip.take_writes(), ElementsAre("spi0=80", "spi1=f0", "spi1=0", "spi0=10000", "gpio10=0", "gpio7=0",
                                              "spi0=81", "spi1=ba", "spi1=bc", "spi0=10000"));
  EXPECT_EQ(level.value(), 0x2AA);
  EXPECT_EQ(displaced.value(), 1);

  // The range is 0 to 4095. 1e20 does not fit an int, so it has to be limited before it is
  // converted, and NAN fails every ordered comparison.
  const std::pair<float, int> limits[] = {{5000, 4095}, {-3, 0}, {1e20F, 4095}, {NAN, 0}};
  for (const auto& [value, raw] : limits) {
    valve.value() = value;
    ASSERT_EQ(scan(), IO__SUCCESS);
    EXPECT_EQ(valve.signal->RawValue, raw) << value;
  }
}

TEST_F(Gertboard, ATransferThatNeverEndsFailsTheScan) {
  const auto level = connect_point<AiPoint>(card.part(card->AD0));
  const auto valve = connect_point<AoPoint>(card.part(card->DA0));
  ASSERT_EQ(init_io(), IO__SUCCESS);

  chip.spi_is_stuck = true;
  level.value() = valve.value() = 7;
  // Reading and writing are called apart, so each has to report the failure itself and leave its
  // old value alone.
  EXPECT_EQ(read_inputs(), IO__ERRDEVICE);
  EXPECT_EQ(write_card(card.oid()), IO__ERRDEVICE);
  EXPECT_EQ(level.value(), 7);
  EXPECT_EQ(valve.signal->RawValue, 0);
  EXPECT_EQ(card->Status, IO__ERRDEVICE);
}

TEST_F(Gertboard, APinAboveThirtyOneFailsInit) {
  add_output(card->Buf4, 32);
  EXPECT_EQ(init_io(), IO__INITFAIL);
  EXPECT_EQ(card->Status, IO__INITFAIL);
  EXPECT_TRUE(log.contains("Gertboard channel number error, Buf4"));
  // The pin number is checked before the first register is touched.
  EXPECT_THAT(chip.take_writes(), ElementsAre());
}

using GertboardMemory = GertboardCard;

TEST_F(GertboardMemory, IsMappedOnceForTheProcess) {
  constexpr off_t kGpioBlock = 0x20200000;
  files.put("/dev/mem");
  // Touching a mapped page beyond the end of its file raises SIGBUS, so the file has to reach past
  // the register blocks.
  std::filesystem::resize_file(files.real("/dev/mem"), 0x2020D000);
  const orv::Descriptor memory = files.open("/dev/mem", O_RDWR);
  const auto pump = add_output(card->Buf1, 4);
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // With the path gone, a second init can succeed only on the mapping of the first. The open
  // descriptor still reaches the removed file.
  std::filesystem::remove(files.real("/dev/mem"));
  ASSERT_EQ(init_io(), IO__SUCCESS);
  pump.value() = 1;
  ASSERT_EQ(scan(), IO__SUCCESS);

  std::uint32_t words[8];
  ASSERT_EQ(pread(memory.get(), words, sizeof words, kGpioBlock), sizeof words);
  // Pin 4 as output is bit 12 of word 0, and switching it on is bit 4 of word 7.
  EXPECT_THAT(words, ElementsAre(0x1000, 0, 0, 0, 0, 0, 0, 0x10));
  registers->restore_io();
}

TEST_F(GertboardMemory, ThatCannotBeMappedEndsTheProcess) {
  // A failed setup ends the process, hence the child; 255 is how an exit code of -1 arrives.
  Outcome outcome = run_in_child([] { registers->setup_io(); });
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_EQ(outcome.output, "Can't open /dev/mem\nDid you forgot to use 'sudo .. ?'\n");

  std::filesystem::create_directory(files.real("/dev"));
  // /dev/null can be opened but not mapped, which leads past the first error to the second.
  std::filesystem::create_symlink("/dev/null", files.real("/dev/mem"));
  outcome = run_in_child([] { registers->setup_io(); });
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_THAT(outcome.output, testing::StartsWith("clk mmap error "));
}

TEST(BinaryString, HasTheMostSignificantBitFirst) {
  char text[6];
  // Four digits are the low four bits of the number. The second call asks for eight, but the array
  // of six has room for five and the terminator.
  make_binary_string(4, 0b110010, text);
  EXPECT_STREQ(text, "0010");
  make_binary_string(8, 0b10110011, text);
  EXPECT_STREQ(text, "10110");
}

}  // namespace
}  // namespace test
