// The card MotionControl_USBIO: the three ports of one USB-IO board.
#include <bit>

#include "base/errh.h"
#include "base/status.h"
#include "drivers/devices/channel_entries.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/pacing.h"
#include "drivers/devices/usbio.h"
#include "drivers/devices/usbio_library.h"
#include "drivers/method_table.h"
#include "io/error_limits.h"
#include "io/numbers.h"
#include "io/out_of_memory.h"

namespace orv::devices::usbio {
namespace {

using Body = orv_sClass_MotionControl_USBIO;

// Ties a port of the board to a run of entries in the card's `chanlist`. Bit 3 of port B, for
// example, is entry 8 + 3 = 11.
struct Port {
  int number;  ///< The library's, from 1.
  int first_entry;
  int bits;
};

constexpr Port kPortA{1, 0, 8};
constexpr Port kPortB{2, 8, 8};
constexpr Port kPortC{3, 16, 5};

// This is also bit 2 of port C (16 + 2), so the class of the connected channel decides whether the
// entry is a digital bit or the counter.
constexpr int kCounterEntry = 18;
constexpr int kFirstAnalogOutputBit = 3;  ///< Of port C.
constexpr float kHighestVoltage = 5;

// What the counter is configured with.
constexpr int kCounterAtStart = 0;
constexpr int kCounterAfterOverflow = 2;

constexpr float kReconnectPause = 1;
// Also the capacity of `PassedBoards`, whose `add` does not check for room. The search adds at
// most one board per attempt, so the two must stay equal.
constexpr std::size_t kReconnectAttempts = 200;

constexpr bool has_bit(int mask, int bit) { return (mask >> bit & 1) != 0; }

/// A card with its board, for the length of one method.
class Board {
 public:
  // Needs driver data to exist, and keeps references into it. A `Board` must therefore not outlive
  // that data, which a reconnection replaces.
  explicit Board(const io_sCard& card)
      : card_(card), op_(io::body_of<Body>(card)), local_(*card.Local.get<io_sLocal>()) {}

  // The order matters: `configure_port` fills the masks that the analog steps read, so port B must
  // precede the analog inputs and port C the analog outputs. A failing step does not stop the
  // later ones.
  void configure() {
    show_and_log(USBIO_SoftReset(handle()));
    configure_port(kPortA);
    configure_port(kPortB);
    configure_analog_inputs();
    configure_port(kPortC);
    configure_analog_outputs();
    configure_counter();
    configure_watchdog();
  }

  void read(float scan_time) {
    read_digital_inputs(kPortA);
    read_digital_inputs(kPortB);
    read_analog_inputs(scan_time);
    read_digital_inputs(kPortC);
    if (local_.portC_hasIi) read_counter();
  }

  void write() {
    for (const Port& port : {kPortA, kPortB, kPortC}) write_digital_outputs(port);
    write_analog_outputs();
  }

 private:
  int* handle() { return &local_.USB_Handle; }
  PortUse& use_of(const Port& port) { return local_.ports[port.number - 1]; }
  io_sChannel& entry_of(const Port& port, int bit) const { return card_.chanlist[port.first_entry + bit]; }

  void show_and_log(int result) {
    op_.Status = result;
    if (result != 0) errh_Error("IO Init Card '%s', Status %d", card_.Name, result);
  }

  /// Counts a result that is not a success.
  bool succeeded(int result) {
    if (result != 0) ++op_.Super.ErrorCount;
    return result == 0;
  }

  // Writes report through here. Reads call `succeeded` alone, so a failed read raises `ErrorCount`
  // but leaves `Status` as it is.
  void show_and_count(int result) {
    op_.Status = result;
    succeeded(result);
  }

  // Sorts a connected channel into the port's masks: a ChanDi at entry 10 is bit 2 of port B and
  // adds 4 to `diMask`. An analog channel on the wrong port enters no mask and is never exchanged.
  void assign_channel(const Port& port, int bit, io_sChannel& entry) {
    PortUse& use = use_of(port);
    const orv_tCid cid = entry.ChanClass;
    if (cid == orv_eClass_ChanDi) use.diMask |= 1 << bit;
    if (cid == orv_eClass_ChanDo) use.doMask |= 1 << bit;

    if (port.number == kPortB.number && (cid == orv_eClass_ChanAi || cid == orv_eClass_ChanAit)) {
      use.aiMask |= 1 << bit;
      io_AiRangeToCoef(&entry);
    }
    if (port.number == kPortC.number && cid == orv_eClass_ChanAo) {
      use.aoMask |= 1 << bit;
      io_AoRangeToCoef(&entry);
    }
  }

  void configure_port(const Port& port) {
    for (int bit = 0; bit < port.bits; ++bit) {
      if (io_sChannel* entry = io::connected_channel(card_, port.first_entry + bit)) assign_channel(port, bit, *entry);
    }

    const PortUse& use = use_of(port);
    // Only the inputs are passed; with inputs on bits 0 and 1 and an output on bit 4 the value is
    // 3. A port without digital channels is not configured.
    if ((use.diMask | use.doMask) != 0) show_and_log(USBIO_ConfigDIO(handle(), port.number, use.diMask));
  }

  void configure_analog_inputs() {
    const unsigned mask = use_of(kPortB).aiMask;
    // The library takes a count from the first input, so gaps are included: channels on bits 0 and
    // 2 give mask 5 and a count of 3.
    const int result = USBIO_ConfigAI(handle(), static_cast<int>(std::bit_width(mask)));
    op_.Status = result;
    // Without analog inputs on the card, a failure shows in `Status` but is not logged.
    if (mask != 0) show_and_log(result);
  }

  void configure_analog_outputs() {
    const int mask = use_of(kPortC).aoMask;
    // Moves bits 3 and 4 down to the library's bits 0 and 1: a channel on bit 4 alone gives 16 >>
    // 3 = 2. Lower bits drop out, and `write_analog_outputs` skips them too.
    const int result = USBIO_ConfigAO(handle(), mask >> kFirstAnalogOutputBit);
    op_.Status = result;
    if (mask != 0) show_and_log(result);
  }

  void configure_counter() {
    local_.portC_hasIi = connected_channel(card_, kCounterEntry, orv_eClass_ChanIi) != nullptr;
    if (local_.portC_hasIi) show_and_log(USBIO_ConfigCounter(handle(), kCounterAtStart));
  }

  /// When the watchdog runs out, every bit of every port goes to 0.
  void configure_watchdog() {
    constexpr int kReset = 1;
    constexpr int kAnalogOutputFunction = 3;
    unsigned char masks[kPorts] = {0xFF, 0xFF, 0x3F};
    unsigned char values[kPorts] = {0, 0, 0};

    const float time = op_.WatchdogTime;
    // The card's time is in seconds: 1.5 becomes 1500. Saturation keeps a huge time within an int.
    // A time of 0 or less still makes the call, but with the watchdog inactive.
    const int milliseconds = io::saturated<int>(1000 * time);
    op_.Status = USBIO_ConfigWatchdog(handle(), time > 0, milliseconds, kReset, masks, values, kAnalogOutputFunction);
  }

  void read_digital_inputs(const Port& port) {
    const int mask = use_of(port).diMask;
    int value = 0;
    // A failed read leaves the cells with their previous values.
    if (mask == 0 || !succeeded(USBIO_ReadDI(handle(), port.number, &value))) return;

    for (int bit = 0; bit < port.bits; ++bit) {
      if (has_bit(mask, bit)) io::cell_of<orv_tBoolean>(entry_of(port, bit)) = has_bit(value, bit);
    }
  }

  void read_analog_inputs(float scan_time) {
    for (int bit = 0; bit < kPortB.bits; ++bit) {
      int value = 0;
      // The library counts channels from 1. A channel that fails is skipped and counted, and the
      // others are still read.
      if (!has_bit(use_of(kPortB).aiMask, bit) || !succeeded(USBIO_ReadADVal(handle(), bit + 1, &value))) continue;

      io_sChannel& entry = entry_of(kPortB, bit);
      take_analog_input(entry, scan_time, static_cast<orv_tInt16>(value));

      // The electrical value is that of the whole reading, not of the 16 bits that are converted.
      const auto& channel = io::channel_of<orv_sClass_ChanAi>(entry);
      io::signal_of<orv_sClass_Ai>(entry).SigValue = io::signal_value(channel, static_cast<float>(value));
    }
  }

  void read_counter() {
    unsigned int count = 0;
    int overflow = 0;
    if (!succeeded(USBIO_ReadCounter(handle(), &count, &overflow))) return;

    // On overflow the counter is configured anew and the cell gets 0 instead of the count. The
    // result of this call is not counted as an error.
    if (overflow != 0) USBIO_ConfigCounter(handle(), kCounterAfterOverflow);
    io::cell_of<orv_tUInt32>(card_.chanlist[kCounterEntry]) = overflow != 0 ? 0 : count;
  }

  void write_digital_outputs(const Port& port) {
    const int mask = use_of(port).doMask;
    if (mask == 0) return;

    // The port is written as a whole. With outputs on bits 1 and 3, of which only bit 1 is true,
    // the value is 2; bits without an output channel go out as 0.
    int value = 0;
    for (int bit = 0; bit < port.bits; ++bit) {
      if (has_bit(mask, bit) && io::cell_of<orv_tBoolean>(entry_of(port, bit))) value |= 1 << bit;
    }
    show_and_count(USBIO_WriteDO(handle(), port.number, value));
  }

  void write_analog_outputs() {
    for (int bit = kFirstAnalogOutputBit; bit < kPortC.bits; ++bit) {
      if (!has_bit(use_of(kPortC).aoMask, bit)) continue;

      io_sChannel& entry = entry_of(kPortC, bit);
      const float raw = io::raw_output(current_output_channel(entry), io::cell_of<orv_tFloat32>(entry));
      const float volts = raw > 0 ? std::min(raw, kHighestVoltage) : 0;  // Not a number gives 0, too.
      // Bits 3 and 4 are the library's channels 1 and 2.
      show_and_count(USBIO_WriteAO(handle(), bit - kFirstAnalogOutputBit + 1, volts));
    }
  }

  const io_sCard& card_;
  Body& op_;
  io_sLocal& local_;
};

std::optional<int> find_slot(const io_sLocalUSB* boards, orv_tUInt32 serial_number) {
  // Without rack data the loop does not start. A slot without a serial number cannot match, as an
  // empty optional never equals a value.
  for (int slot = 0; boards != nullptr && slot < kMaxBoards; ++slot) {
    if (boards->snum[slot] == serial_number) return slot;
  }
  return std::nullopt;
}

/// The handle of the board with `serial_number`, if it is among those that are not open.
std::optional<int> open_board(orv_tUInt32 serial_number) {
  PassedBoards<kReconnectAttempts> others;
  std::optional<int> found;

  // Ends at a match, at the first failed open or when the attempts run out. A board that does not
  // tell its number is set aside like a wrong one.
  for (std::size_t attempt = 0; attempt < kReconnectAttempts && !found; ++attempt) {
    int handle = 0;
    if (USBIO_Open(&handle) != 0) break;

    unsigned int its_number = 0;
    if (USBIO_GetSerialNr(&handle, &its_number) == 0 && its_number == serial_number) {
      found = handle;
    } else {
      others.add(handle);
    }
  }

  for (int& handle : others.handles()) USBIO_Close(&handle);
  return found;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocal>();
  auto& op = io::body_of<Body>(*cp);

  const auto* boards = rp->Local.get<io_sLocalUSB>();
  const std::optional<int> slot = find_slot(boards, op.Super.Address);
  if (!slot) {
    errh_Error("Io init error, USBIO card not found '%s'", cp->Name);
    op.Status = orv_eMotionControl_StatusEnum_FindDevice;
    return orv_cNStatus;
  }

  // Kept so that a reconnection can put the new handle into the same slot.
  local.Idx = *slot;
  local.USB_Handle = boards->USB_Handle[*slot];
  Board(*cp).configure();

  errh_Info("Init of USBIO card '%s'", cp->Name);
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

/// Success replaces the card's driver data.
bool usbio_reconnect(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  const auto& local = *cp->Local.get<io_sLocal>();
  auto& op = io::body_of<Body>(*cp);
  if (seconds_since(local.ConnectRetry) <= kReconnectPause) return false;

  const std::optional<int> handle = open_board(op.Super.Address);
  if (!handle) return false;

  // Must precede `IoCardInit`, which copies the handle from this slot. It must also precede
  // `IoCardClose`, which destroys the data that `local` refers to.
  rp->Local.get<io_sLocalUSB>()->USB_Handle[local.Idx] = *handle;
  op.Status = orv_eMotionControl_StatusEnum_Success;
  op.Super.ErrorCount = 0;
  IoCardClose(ctx, ap, rp, cp);
  // Without the memory for new driver data the card stays away until Close.
  if (failed(io::unless_out_of_memory([&] { return IoCardInit(ctx, ap, rp, cp); }))) return false;

  errh_Info("USBIO card reconnected '%s'", cp->Name);
  return true;
}

/// What Read and Write do around their exchange with the board.
template <class Exchange>
orv_tStatus serve(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp, Exchange exchange) {
  const auto* local = cp->Local.get<io_sLocal>();
  // The null test comes first because `usbio_reconnect` dereferences the data. A card without data
  // or still away reports success, so its absence does not count towards the error limits.
  if (local == nullptr || (local->Disconnected && !usbio_reconnect(ctx, ap, rp, cp))) return IO__SUCCESS;

  const orv_sClass_BaseIOCard& op = io::body_of<Body>(*cp).Super;
  // Taken before the exchange, so that the limit check can compare the count with its earlier
  // value. `op` is a reference and sees the new errors.
  const orv_tUInt32 errors_before = op.ErrorCount;
  // Built only now, since a reconnection above may have replaced the driver data.
  exchange(Board(*cp));
  return io::LimitReport(ctx, *cp, io::LimitWording::kDevice).check(op, errors_before);
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  return serve(ctx, ap, rp, cp, [ctx](Board board) { board.read(ctx->ScanTime); });
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  return serve(ctx, ap, rp, cp, [](Board board) { board.write(); });
}

}  // namespace

std::optional<orv_tUInt32> serial_number_of(const io_sCard& card) {
  // The init method identifies the driver. This must be settled before `body_of`, which would
  // otherwise read another class's body as this one.
  if (card.Init != IoCardInit) return std::nullopt;
  return io::body_of<Body>(card).Super.Address;
}

}  // namespace orv::devices::usbio

using namespace orv::devices::usbio;

constinit const orv_sMethodBinding orv_gMotionControl_USBIO_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
