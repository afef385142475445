// The rack `Siemens_DiagRepeater`: a DP slave whose diagnosis describes the faults of four bus segments.
#include "base/codes.h"
#include "drivers/method_table.h"
#include "drivers/profibus/slave.h"
#include "drivers/profibus/softing_agent.h"
#include "io/error_limits.h"

namespace orv::profibus {
namespace {

using Repeater = orv_sClass_Siemens_DiagRepeater;
using Segment = orv_sClass_Siemens_DR_SegmStatus;

// The blocks follow one another without gaps, at offsets 4, 23, 42 and 61, so the last one ends at
// byte 80.
constexpr std::size_t kFirstBlock = 4;
constexpr std::size_t kBlockSize = 19;
constexpr int kBlocks = 4;

// The byte of a block that names its segment.
constexpr std::uint8_t kSegmentDp3 = 0x10;
constexpr std::uint8_t kSegmentDp2 = 0x20;
constexpr std::uint8_t kSegmentDp1 = 0x40;
constexpr std::uint8_t kSegmentPg = 0x80;

// The byte of a block that holds its segment's switches.
constexpr std::uint8_t kSegmentOff = 0x02;
constexpr std::uint8_t kTopologyOff = 0x04;
constexpr std::uint8_t kLineDiagnosis = 0x08;

/// From here on the byte is no rate.
constexpr std::uint8_t kNoFaultRate = 127;

// The tests run from DP1 to PG and the first bit that matches wins: 0x60 gives DP1, though the bit
// of DP2 is set too. With none of the four bits set the result is null.
Segment* segment_named(std::uint8_t selector, Repeater& repeater) {
  if (selector & kSegmentDp1) return &repeater.DP1;
  if (selector & kSegmentDp2) return &repeater.DP2;
  if (selector & kSegmentDp3) return &repeater.DP3;
  return selector & kSegmentPg ? &repeater.PG : nullptr;
}

void decode_block(ByteView bytes, Repeater& repeater) {
  ByteReader block(bytes, std::endian::big);
  const std::uint8_t slot = block.u8();
  block.skip(1);
  Segment* segment = segment_named(block.u8(), repeater);
  // A block that names no segment changes nothing, and a segment that no block names keeps its
  // earlier values.
  if (segment == nullptr) return;

  segment->SlotNr = slot;

  const std::uint8_t switches = block.u8();
  // The line diagnosis bit means on, but the other two mean off and are inverted: 0x0A gives
  // `LineDiag` true, `TopologyON` true and `SegmentON` false.
  segment->LineDiag = (switches & kLineDiagnosis) != 0;
  segment->TopologyON = (switches & kTopologyOff) == 0;
  segment->SegmentON = (switches & kSegmentOff) == 0;

  const std::uint8_t rate = block.u8();
  segment->FaultRate = rate < kNoFaultRate ? rate : 0;
  segment->SlaveX = block.u8();
  segment->SlaveY = block.u8();
  segment->X_Dist = block.u16();
  segment->Y_Dist = block.u16();
  segment->DR_Dist = block.u16();

  // The cause is three bytes, least significant first, unlike the distances before it: 01 02 03
  // becomes 0x030201. The low half is read in a statement of its own because the operands of `|`
  // have no fixed order of evaluation.
  ByteReader cause(block.rest(), std::endian::little);
  const std::uint16_t low = cause.u16();
  segment->ErrCause = cause.u8() << 16 | low;
}

void update_segments(const io_sAgent& agent, const MasterHead& master, Repeater& repeater) {
  // Held until the return, so that the diagnosis and its size stay in step while the blocks are
  // decoded.
  const auto no_events = hold_events(agent);
  const Slave& slave = repeater.Super;

  if (master.Status == PB__NORMAL && !is_disabled(master, slave) && slave.BytesOfDiag != 0) {
    decode_segments(slave.Diag, repeater);
  } else {
    // Clearing all four keeps old faults from showing once there is no current diagnosis to back
    // them.
    repeater.DP1 = repeater.DP2 = repeater.DP3 = repeater.PG = {};
  }
}

/// Unlike a plain slave, a repeater has no start-up delay, reports no limit, and resets its inputs at the soft one.
void count_errors(io_tCtx ctx, const MasterHead& master, Slave& slave) {
  if (is_disabled(master, slave)) {
    slave.ErrorCount = 0;
    set_status(slave, PB__DISABLED);
    return;
  }

  // One normal scan clears the count, so the limits apply to failures in a row. Both are compared
  // with `>`: a soft limit of 5 acts on the sixth.
  slave.ErrorCount = status_of(slave) == PB__NORMAL ? 0 : slave.ErrorCount + 1;

  const bool breaks = slave.StallAction == orv_eStallActionEnum_EmergencyBreak;
  const bool resets = breaks || slave.StallAction == orv_eStallActionEnum_ResetInputs;
  if (resets && slave.ErrorCount > slave.ErrorSoftLimit) std::ranges::fill(inputs_in_use(slave), 0);
  if (breaks && slave.ErrorCount > slave.ErrorHardLimit) io::raise_emergency_break(ctx);
}

orv_tStatus IoRackRead(io_tCtx ctx, io_sAgent* ap, io_sRack* rp) {
  const auto* local = rp->Local.get<io_sRackLocal>();
  if (local == nullptr) return IO__SUCCESS;

  auto& repeater = io::body_of<Repeater>(*rp);
  update_segments(*ap, *local->master, repeater);
  count_errors(ctx, *local->master, repeater.Super);
  return IO__SUCCESS;
}

}  // namespace

// Takes no lock itself; `update_segments` holds one around the call. If two blocks name the same
// segment, the later one overwrites the earlier.
void decode_segments(ByteView diagnosis, Repeater& repeater) {
  ByteReader blocks(diagnosis, std::endian::big);
  blocks.skip(kFirstBlock);
  for (int i = 0; i < kBlocks; ++i) decode_block(blocks.bytes(kBlockSize), repeater);
}

}  // namespace orv::profibus

constinit const orv_sMethodBinding orv_gSiemens_DiagRepeater_IoMethods[] = {
    {"IoRackRead", orv::profibus::IoRackRead},
    {},
};
