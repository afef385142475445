/*
 * Divides a server's input and output areas among its modules and converts between these parts and
 * the cards' signals. Each mb_init_channels walks the cards in order, settles the channel offsets
 * and sizes within a module, and has an Allotment cut the module's parts from what is still free.
 * The records go to the service, which finds a client's target in them, and to the cards, for
 * read_module and write_module. Both copies refer to the same bytes, so the conversions take the
 * service's mutex.
 */
#include "drivers/modbus/server_modules.h"

#include <limits>

#include "base/errh.h"
#include "io/bus_area.h"
#include "io/convert.h"

namespace orv::modbus {
namespace {

using io::BusItem;
using io::Direction;

constexpr orv_eByteOrderingEnum kByteOrder = orv_eByteOrderingEnum_BigEndian;
constexpr orv_eFloatRepEnum kFloatRep = orv_eFloatRepEnum_FloatIntel;

/// Notes a digital channel whose word lies at `offset`.
void add_to_group(io_sServerModuleLocal& module, const BusItem& item, std::size_t offset) {
  // The first channel fixes where the group starts. Later, bit 0 marks a new word and adds its
  // size, while other bits share a word already counted: with 16-bit words, bits 0 to 15 give size
  // 2, and the next bit 0 makes it 4.
  DigitalGroup& group = (item.direction == Direction::kInput ? module.input : module.output).digital;
  if (group.size == 0) {
    group = {offset, item.size};
  } else if (item.bit == 0) {
    group.size += item.size;
  }
}

/// Hands out a server's areas to its modules.
class Allotment {
 public:
  Allotment(ByteSpan inputs, ByteSpan outputs) : free_inputs_(inputs), free_outputs_(outputs) {}

  /// Gives `module` its parts, and `card` the result. False if they, or one of the card's words, do not fit.
  bool add(io_sCard& card, io_sServerModuleLocal module, std::size_t input_size, std::size_t output_size) {
    constexpr std::size_t kNeverRead = std::numeric_limits<std::size_t>::max();  // A server has no diagnostic area.
    // Both directions are tested before either is cut, so a card that does not fit takes nothing.
    if (input_size > free_inputs_.size() || output_size > free_outputs_.size()) return false;
    // Channel offsets count from the start of the module's part, which is where the free areas
    // begin at this point. The check must therefore come before take moves them on.
    if (!io::layout_fits(card, {free_inputs_.size(), free_outputs_.size(), kNeverRead})) return false;

    module.input.area = take(free_inputs_, input_size);
    module.output.area = take(free_outputs_, output_size);
    // The spans in both copies point into the server's areas, so what a client writes through the
    // one is seen by the card through the other.
    modules_.push_back(module);
    card.Local.emplace<io_sServerModuleLocal>(module);
    return true;
  }

  const std::vector<io_sServerModuleLocal>& modules() const { return modules_; }

 private:
  // Returns the first `size` bytes and leaves the rest in `free`: taking 4 of 10 bytes yields
  // bytes 0 to 3 and leaves 6. `size` must not exceed what is free, which add has tested.
  static ByteSpan take(ByteSpan& free, std::size_t size) { return std::exchange(free, free.subspan(size)).first(size); }

  ByteSpan free_inputs_;
  ByteSpan free_outputs_;
  std::vector<io_sServerModuleLocal> modules_;
};

}  // namespace

namespace tcp {
namespace {

/// Goes by the layout and not by the entries, since a channel without a signal has room but no offset.
void find_digital_groups(const io_sCard& card, io_sServerModuleLocal& module) {
  // A second layout repeats the walk over the channels. Analog and integer channels have to make
  // room here too, or the offsets of the digital words after them would be too low.
  io::BusLayout layout;
  for (const io_sChannel& entry : io::channels(card)) {
    const BusItem item = io::bus_item(entry);
    const io::Extent* place = layout.make_room(item);
    if (place != nullptr && item.digital) add_to_group(module, item, place->offset);
  }
}

}  // namespace

std::optional<std::vector<io_sServerModuleLocal>> mb_init_channels(const io_sRack& rack, ByteSpan inputs,
                                                                   ByteSpan outputs) {
  Allotment allotment(inputs, outputs);
  for (io_sCard& card : io::cards(rack)) {
    auto& body = io::body_of<orv_sClass_Modbus_TCP_ServerModule>(card);
    // The record holds pointers to the card's address fields, not their values, so a change at run
    // time counts from the next request. Clients write to the server's inputs and read its
    // outputs, hence the pairing of names.
    io_sServerModuleLocal module{
        .unit_id = &body.UnitId,
        .input = {.register_address = &body.WriteRegAddress, .bit_address = &body.WriteDigAddress},
        .output = {.register_address = &body.ReadRegAddress, .bit_address = &body.ReadDigAddress}};

    io::BusLayout layout;
    layout.add(card, kByteOrder);
    find_digital_groups(card, module);
    if (!allotment.add(card, module, layout.input.end(), layout.output.end())) return std::nullopt;
  }
  return allotment.modules();
}

}  // namespace tcp

namespace rtu {
namespace {

/// Where the next channel of one direction goes.
struct Cursor {
  orv_tUInt32 offset = 0;
  orv_tUInt32 open_word = 0;  ///< The size of the digital word at `offset`, which further bits may share.

  // Moves past the open word, if there is one. A second call changes nothing, as the open size is
  // then 0.
  void close_word() { offset += std::exchange(open_word, 0); }
  // Counts a word that is still open, so a module ending in digital channels gets room for its
  // last word.
  orv_tUInt32 end() const { return offset + open_word; }
};

void place_number(io_sChannel& entry, Cursor& cursor) {
  entry.offset = cursor.offset;
  entry.size = io::bus_item(entry).size;
  entry.mask = 0;
  cursor.offset += entry.size;
}

// Bit 0 starts a new word and the other bits stay in the current one. With 16-bit words, the first
// bit 0 lies at offset 0, bit 1 there as well, and the next bit 0 closes that word and lies at
// offset 2.
void place_bit(io_sChannel& entry, Cursor& cursor, io_sServerModuleLocal& module) {
  const BusItem item = io::bus_item(entry);
  if (item.bit == 0) {
    cursor.close_word();
    cursor.open_word = item.size;
  }

  entry.offset = cursor.offset;
  entry.mask = io::bit_mask(item, kByteOrder);
  add_to_group(module, item, entry.offset);
}

// A diagnostic channel takes no room in the module's parts: its offset is the channel's own
// number. Integer inputs are accepted, and other classes are logged and left out.
void place_diagnostic(io_sChannel& entry, const io_sCard& card) {
  entry.udata |= io::kDiagnosticChannel;
  if (entry.ChanClass == orv_eClass_ChanIi) {
    entry.offset = io::channel_of<orv_sClass_ChanIi>(entry).Number;
    entry.size = io::bus_item(entry).size;
  } else {
    errh_Error("Diagnostic channel class, card %s", card.Name);
    io::leave_out(entry);
  }
}

// Closing comes before placing, so that a number never lands on an open digital word: after one
// 16-bit word at offset 0, an integer input goes to offset 2.
void place(io_sChannel& entry, Cursor& input, Cursor& output, io_sServerModuleLocal& module) {
  if (entry.ChanClass != orv_eClass_ChanDi) input.close_word();
  if (entry.ChanClass != orv_eClass_ChanDo) output.close_word();

  switch (entry.ChanClass) {
    // Analog channels first get their conversion coefficients from their range, and are then
    // placed like integers.
    case orv_eClass_ChanAi:
    case orv_eClass_ChanAit: io_AiRangeToCoef(&entry); [[fallthrough]];
    case orv_eClass_ChanIi: return place_number(entry, input);
    case orv_eClass_ChanAo: io_AoRangeToCoef(&entry); [[fallthrough]];
    case orv_eClass_ChanIo: return place_number(entry, output);
    case orv_eClass_ChanDi: return place_bit(entry, input, module);
    case orv_eClass_ChanDo: return place_bit(entry, output, module);
    default: return io::leave_out(entry);
  }
}

}  // namespace

std::optional<std::vector<io_sServerModuleLocal>> mb_init_channels(const io_sRack& rack, ByteSpan inputs,
                                                                   ByteSpan outputs) {
  Allotment allotment(inputs, outputs);
  for (io_sCard& card : io::cards(rack)) {
    // Other cards get no record, so read_module and write_module pass them by.
    if (io::root_class(card) != orv_eClass_Modbus_RTU_ServerModule) continue;

    auto& body = io::body_of<orv_sClass_Modbus_RTU_ServerModule>(card);
    body.Status = orv_eModbusModule_StatusEnum_StatusUnknown;
    // No bit addresses are given here. offset_from takes a null base as 0, so a client's bit
    // addresses count from the start of the module's digital group.
    io_sServerModuleLocal module{.unit_id = &body.UnitId,
                                 .input = {.register_address = &body.WriteAddress},
                                 .output = {.register_address = &body.ReadAddress}};

    Cursor input;
    Cursor output;
    for (io_sChannel& entry : io::channels(card)) {
      // Tested first, so that a diagnostic channel between two digital ones does not end their
      // word.
      if (is_diag(&entry.ChanAref)) {
        place_diagnostic(entry, card);
      } else {
        place(entry, input, output, module);
      }
    }
    if (!allotment.add(card, module, input.end(), output.end())) return std::nullopt;
  }
  return allotment.modules();
}

}  // namespace rtu

void read_module(io_tCtx ctx, const io_sRack& rack, const io_sCard& card, const Service& service) {
  if (const auto* module = card.Local.get<io_sServerModuleLocal>()) {
    // Without the lock a client's write could change the area in the middle of the conversion, and
    // a value of several bytes could be half old and half new.
    const threads::MutexLock lock(service.mutex);
    io_bus_card_read(ctx, &rack, &card, module->input.area.data(), nullptr, kByteOrder, kFloatRep);
  }
}

void write_module(io_tCtx ctx, const io_sCard& card, const Service& service) {
  if (const auto* module = card.Local.get<io_sServerModuleLocal>()) {
    const threads::MutexLock lock(service.mutex);
    io_bus_card_write(ctx, &card, module->output.area.data(), kByteOrder, kFloatRep);
  }
}

}  // namespace orv::modbus
