// An input pass over 10,000 analog channels, over a plain loop with the same arithmetic and stores on the same records.
#include <benchmark/benchmark.h>

#include "bench/bus_cards.h"
#include "bench/compare.h"
#include "bench/io_units.h"
#include "bench/quiet_node.h"
#include "io/driver.h"
#include "standin/node.h"

namespace {

using namespace orv::io;

// Dividing by this in main turns the time of a pass into nanoseconds per channel: a pass of 50,000
// ns gives 5 ns.
constexpr int kChannels = 10'000;
constexpr int kPasses = 200;

// Takes its cards, offsets and coefficients from the rack that `start_io` built, so it must run
// after that call.
void plain_loop(const io_sRack& rack) {
  const std::uint8_t* area = bench::input_area.data();
  for (const io_sCard& card : cards(rack)) {
    for (const io_sChannel& entry : channels(card)) {
      const auto& channel = channel_of<orv_sClass_ChanAi>(entry);
      auto& signal = signal_of<orv_sClass_Ai>(entry);
      const auto raw = orv::load<std::int16_t>(area + entry.offset, std::endian::big);

      signal.RawValue = raw;
      signal.SigValue = channel.SigValPolyCoef1 * raw + channel.SigValPolyCoef0;
      cell_of<float>(entry) = channel.SensorPolyCoef1 * raw + channel.SensorPolyCoef0;
    }
  }
  // Tells the compiler that memory may be read here, so it can't drop the stores of one pass
  // because the next overwrites them.
  benchmark::ClobberMemory();
}

}  // namespace

int main() {
  // Declared before the node, so the directory and the log reader are there when the node starts
  // and are destroyed after it.
  const bench::QuietSurroundings surroundings;
  standin::Description plant;
  bench::add_bus_inputs(plant, kChannels);
  const standin::Node node(plant);
  const io_tCtx ctx = bench::start_io();
  // `add_bus_inputs` adds one rack, so this one holds all 100 cards of 100 channels.
  const io_sRack& rack = *ctx->agentlist->racklist;

  bench::compare({
      .name = "channel_conversion",
      .limit = 1.5,
      .unit = "ns",
      .ours = [&] { return bench::nanoseconds_each(kPasses, [&] { io_read(ctx); }) / kChannels; },
      .floor = [&] { return bench::nanoseconds_each(kPasses, [&] { plain_loop(rack); }) / kChannels; },
  });
  io_close(ctx);
}
