// What one PLC process saves at its stop, the next one starts with.
#include <bit>

#include "tests/system/system_test.h"

namespace test {
namespace {

using Restart = SystemTest;
using InputBlock = orv::BlockSignal<orv_sClass_Bi, orv_tInt32, 2>;
using OutputBlock = orv::BlockSignal<orv_sClass_Bo, orv_tInt32, 3>;

// Keeps the bits, not the number: -1.5F becomes the word 0xBFC00000. One table can thus hold
// floats and integers, and the comparison is exact.
constexpr orv_tInt32 word_of(float value) { return std::bit_cast<orv_tInt32>(value); }

// Negative values, fractions, integers beyond 16 bits and a float beyond the integer range would
// each show a value cut short or converted on its way.
constexpr struct {
  const char* cell;
  orv_tInt32 word;
} kValues[] = {
    {"Av.ActualValue", word_of(-1.5F)},
    {"Ai.ActualValue", word_of(2.25F)},
    {"Ao.ActualValue", word_of(3e20F)},
    {"Iv.ActualValue", -4},
    {"Ii.ActualValue", 500'000},
    {"Io.ActualValue", -600'000},
    {"Dv.ActualValue", 1},
    {"Di.ActualValue", 1},
    {"Do.ActualValue", 1},
    {"Bi.ActualValue[0]", 700'000},
    {"Bi.ActualValue[1]", -8},
    {"Bo.ActualValue[0]", -9},
    {"Bo.ActualValue[1]", 10},
    {"Bo.ActualValue[2]", 1'100'000},
};

void describe_signals(standin::Description& plant) {
  plant.add<orv_sClass_Av>("Av");
  plant.add<orv_sClass_Ai>("Ai");
  plant.add<orv_sClass_Ao>("Ao");
  plant.add<orv_sClass_Iv>("Iv");
  plant.add<orv_sClass_Ii>("Ii");
  plant.add<orv_sClass_Io>("Io");
  plant.add<orv_sClass_Dv>("Dv");
  plant.add<orv_sClass_Di>("Di");
  plant.add<orv_sClass_Do>("Do");

  // The block classes must be defined before objects of them are added. Their sizes, 2 and 3,
  // match the elements listed in kValues.
  plant.classes.define_block_signal<InputBlock>("BiInt2", 0x00100008);
  plant.classes.define_block_signal<OutputBlock>("BoInt3", 0x00100010);
  plant.add<InputBlock>("Bi");
  plant.add<OutputBlock>("Bo");
}

TEST_F(Restart, FindsEverySavedKindOfValueIntact) {
  describe_counting();
  describe_signals(plant);
  load();
  run("counting_plc", "Plc");
  // Written while the process runs, so that its stop finds them as actual values to save.
  for (const auto& value : kValues) set(value.cell, value.word);
  handshake().stop();

  // The cells outlive the process, and would keep their values without its help.
  for (const auto& value : kValues) set(value.cell, 0);

  // With every cell at 0, the values can come back only from what the first process saved.
  run("counting_plc", "Plc");
  EXPECT_TRUE(keeps_counting("A"));
  // Compared after A has counted on, so the values have also outlasted some scans.
  for (const auto& value : kValues) EXPECT_EQ(get<orv_tInt32>(value.cell), value.word) << value.cell;
  handshake().stop();
}

}  // namespace
}  // namespace test
