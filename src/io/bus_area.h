// Cards whose channels lie one after another in an input and an output area of bytes.
// The layout is made at Init. Reading and writing know no area size, so Init must also see to it that the layout fits.
#pragma once

#include "base/bytes.h"
#include "classes/channels.h"
#include "io/io.h"

enum io_eAlignment : orv_tEnum {
  io_eAlignment_Packed = 0,
  io_eAlignment_Powerlink = 1,  ///< A channel with a signal starts at a multiple of its size.
};

/// The bytes that a representation takes. Bit64 and unknown ones take 1.
orv_tUInt32 GetChanSize(orv_eDataRepEnum rep);

constexpr orv_tUInt16 swap16(orv_tUInt16 in) { return orv::byte_swapped(in); }
constexpr orv_tUInt32 swap32(orv_tUInt32 in) { return orv::byte_swapped(in); }

/// Whether `aref` names an attribute whose own name begins with "Diag_". Takes the database lock.
bool is_diag(const orv_sAttrRef* aref);

/// Gives the card's channels their `offset`, `size` and `mask`, and the analog ones their coefficients. The four
/// running values are those of an `orv::io::BusLayout`. A channel without a signal takes its room, but gets no offset.
orv_tStatus io_bus_card_init(io_tCtx ctx, io_sCard* cp, orv_tUInt32* input_area_offset,
                             orv_tUInt32* input_area_chansize, orv_tUInt32* output_area_offset,
                             orv_tUInt32* output_area_chansize, orv_eByteOrderingEnum byte_order,
                             io_eAlignment alignment);

/// Adds the bytes that the card takes when it is laid out packed and by itself.
void io_bus_card_area_size(io_tCtx ctx, const io_sCard* cp, orv_tUInt32* input_area_size,
                           orv_tUInt32* output_area_size);

/// Converts the input area into the card's signals. A channel lies at the card's `offset` plus its own; a diagnostic
/// one at its own in `diag_area`, which may be null.
void io_bus_card_read(io_tCtx ctx, const io_sRack* rp, const io_sCard* cp, const void* input_area,
                      const void* diag_area, orv_eByteOrderingEnum byte_order, orv_eFloatRepEnum float_rep);

/// Converts the card's signals, or their test or fixed values, into the output area. Other bytes and bits stay.
void io_bus_card_write(io_tCtx ctx, const io_sCard* cp, void* output_area, orv_eByteOrderingEnum byte_order,
                       orv_eFloatRepEnum float_rep);

namespace orv::io {

/// In `udata`: a `ChanIi` that is read from the diagnostic area.
inline constexpr orv_tUInt32 kDiagnosticChannel = 1U << 0;

enum class Direction { kNone, kInput, kOutput };

/// What a channel asks of a bus area, whatever its class.
struct BusItem {
  Direction direction = Direction::kNone;  ///< None for an empty entry and for a counter.
  orv_tUInt32 size = 0;                    ///< Of its number, of the word that holds its bit, or of its block.
  bool digital = false;
  orv_tUInt16 bit = 0;  ///< The `Number` of a digital channel.
  orv_eDataRepEnum representation = orv_eDataRepEnum_UInt8;
};

BusItem bus_item(const io_sChannel& channel);

/// The `mask` of a digital channel.
orv_tUInt32 bit_mask(const BusItem& item, orv_eByteOrderingEnum byte_order);

/// The item that was placed last in one direction.
struct Extent {
  orv_tUInt32 offset = 0;
  orv_tUInt32 size = 0;

  /// The bytes in use so far.
  orv_tUInt32 end() const { return offset + size; }
};

/// A pair of areas that is being filled with cards.
struct BusLayout {
  Extent input;
  Extent output;

  /// Lays out `card` behind those before it.
  void add(const io_sCard& card, orv_eByteOrderingEnum byte_order, io_eAlignment alignment = io_eAlignment_Packed);

  /// Moves on by one item, packed, and returns where it lies; null if it has no direction. A digital channel shares the
  /// word before it, unless its bit is 0 or there is none.
  Extent* make_room(const BusItem& item);
};

/// The sizes of the areas that a card's `io_bus_card_read` and `io_bus_card_write` are given.
struct AreaSizes {
  std::size_t input = 0;
  std::size_t output = 0;
  std::size_t diagnostic = 0;
};

/// Whether every channel that the card converts lies wholly inside its area.
bool layout_fits(const io_sCard& card, AreaSizes sizes);

/// Leaves out every channel that does not, with an error in the log for each.
void leave_out_misfits(const io_sCard& card, AreaSizes sizes);

}  // namespace orv::io
