// Swapping the values in a window on a body.
#include <algorithm>
#include <array>
#include <cstring>

#include "base/bugcheck.h"
#include "base/status.h"
#include "base/text.h"
#include "remote/cmvolc.h"
#include "remote/field.h"
#include "remote/ndc.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_ndc"};

/// Another node's classes could claim to contain each other.
constexpr int kDeepestNesting = 64;

/// The width of the numbers that a value of each type is made of; 0 for a type that cannot change byte order.
constexpr std::array<std::uint8_t, orv_eTix_> kNumberWidths = [] {
  std::array<std::uint8_t, orv_eTix_> widths{};
  for (auto type : {orv_eTix_Char, orv_eTix_Int8, orv_eTix_UInt8, orv_eTix_Buffer, orv_eTix_String, orv_eTix_Text})
    widths[type] = 1;
  for (auto type : {orv_eTix_Int16, orv_eTix_UInt16}) widths[type] = 2;
  for (auto type : {orv_eTix_Boolean, orv_eTix_Float32, orv_eTix_Int32, orv_eTix_UInt32, orv_eTix_Enum, orv_eTix_Mask,
                    orv_eTix_ClassId, orv_eTix_TypeId, orv_eTix_VolumeId, orv_eTix_ObjectIx, orv_eTix_Objid,
                    orv_eTix_RefId, orv_eTix_AttrRef})
    widths[type] = 4;
  for (auto type : {orv_eTix_Float64, orv_eTix_Int64, orv_eTix_UInt64, orv_eTix_Time, orv_eTix_DeltaTime})
    widths[type] = 8;
  return widths;
}();

// An unknown type, or an index beyond the table, yields 0, which values() answers with
// NDC__CONVERT.
orv_tUInt32 number_width(orv_eType type) {
  const auto index = static_cast<std::size_t>(cdh_TypeIdToIndex(type));
  return is_type(type) && index < kNumberWidths.size() ? kNumberWidths[index] : 0;
}

/// Holds the database lock for a caller that may or may not have it already.
class EnsureLocked {
 public:
  EnsureLocked() {
    if (taken_) gdb_Lock();
  }
  EnsureLocked(const EnsureLocked&) = delete;
  EnsureLocked& operator=(const EnsureLocked&) = delete;
  ~EnsureLocked() {
    if (taken_) gdb_Unlock();
  }

 private:
  // Initialized before the constructor's body runs, so it records whether the caller had the lock
  // before this object took it. The destructor then leaves a caller's own lock alone.
  const bool taken_ = !gdb_LockOwned();
};

/// Goes through the window from front to back. Swapping is its own inverse, so this serves both directions. All
/// positions are offsets in the outermost body.
class Swapper {
 public:
  // target and source point at the window's first byte, not at the start of the body. The end is
  // computed in 64 bits because offset plus size can exceed 32.
  Swapper(orv_tNid peer, char* target, const char* source, orv_tUInt32 offset, orv_tUInt32 size, bool indirect)
      : peer_(peer),
        target_(target),
        source_(source),
        begin_(offset),
        done_(offset),
        end_(std::uint64_t{offset} + size),
        indirect_(indirect) {}

  // Converts the attributes, then copies what is left of the window behind the last one. A window
  // that starts behind every attribute is refused with NDC__OFFSET.
  template <class Class>
  orv_tStatus run(const Class& layout) {
    const orv_tStatus sts = body(layout, 0, layout.size, 0);
    if (failed(sts)) return sts;
    if (!reached_) return NDC__OFFSET;

    copy_up_to(end_);
    return NDC__SUCCESS;
  }

  // Serves both as the count of finished bytes and as the position of done_ in the two buffers.
  orv_tUInt32 written() const { return done_ - begin_; }

 private:
  // Handles one object that starts at start and has size bytes. Attributes must come in rising
  // order without overlap, and those that do not fit within size are left out. The order is
  // checked even for attributes outside the window.
  template <class Class>
  orv_tStatus body(const Class& layout, std::uint64_t start, std::uint64_t size, int depth) {
    std::uint64_t previous_end = start;
    for (const auto& attribute : attributes_of(layout)) {
      const Field field = field_of(attribute);
      if (!field.lies_within(size)) continue;

      const std::uint64_t at = start + field.offs;
      if (at < previous_end) return NDC__OFFSET;
      previous_end = at + field.extent();
      if (previous_end <= done_) continue;

      // Set before the window's end is tested, so a window that lies in the padding before an
      // attribute is still valid and is simply copied.
      reached_ = true;
      if (at >= end_ || done_ == end_) continue;

      const orv_tStatus sts = field.is_object() ? objects(layout, field, at, depth) : values(field, at);
      if (failed(sts)) return sts;
    }
    return NDC__SUCCESS;
  }

  // Converts an attribute made of embedded objects by running body on one element after another.
  // The depth limit stops classes that contain each other.
  template <class Class>
  orv_tStatus objects(const Class& host, const Field& field, std::uint64_t at, int depth) {
    if (depth == kDeepestNesting) return NDC__CONVERT;

    orv_tStatus sts;
    const Class* layout = embedded(sts, host, field.cid);
    if (layout == nullptr) return sts;

    const std::uint64_t stop = at + field.extent();
    // Skips the elements that lie wholly before done_. With at 100, a stride of 24 and done_ 160,
    // at moves by 48 to 148, the element that holds byte 160. stop is computed first because at
    // changes here.
    if (at < done_) at += (done_ - at) / field.stride() * field.stride();
    for (; at < std::min(stop, end_) && ok(sts); at += field.stride())
      sts = body(*layout, at, field.stride(), depth + 1);
    return sts;
  }

  // The host is passed just to select the overload: a class of this node looks up its parts here,
  // and a cached class looks them up among the peer's.
  const gdb_sClass* embedded(orv_tStatus& sts, const gdb_sClass&, orv_tCid cid) const {
    return db::class_by_id(&sts, cid);
  }
  const gdb_sCclass* embedded(orv_tStatus& sts, const gdb_sCclass&, orv_tCid cid) const {
    return find_cached_class(&sts, peer_, cid);
  }

  // A pointer is left to a later copy_up_to, which moves it unswapped. In an indirect window the
  // bytes are the values pointed to, so they are swapped up to the window's end, whatever the
  // extent of the attribute.
  orv_tStatus values(const Field& field, std::uint64_t at) {
    const bool holds_values = indirect_ && field.is_indirect();
    if (field.is_pointer() && !holds_values) return NDC__SUCCESS;

    const orv_tUInt32 width = number_width(field.type);
    // Testing for 0 first also keeps the remainder from dividing by it.
    if (width == 0 || field.value_size() % width != 0) return NDC__CONVERT;

    copy_up_to(at);
    // Refuses a window that starts inside a number: with at 4, width 8 and a start at 8, the
    // remainder is 4.
    if (!holds_values && (done_ - at) % width != 0) return NDC__OFFSET;
    swap_up_to(holds_values ? end_ : std::min(at + field.extent(), end_), width);
    return NDC__SUCCESS;
  }

  // Uses memmove because target and source may be the same buffer.
  void copy_up_to(std::uint64_t stop) {
    if (stop <= done_) return;

    std::memmove(target_ + written(), source_ + written(), stop - done_);
    done_ = stop;
  }

  // Swaps whole numbers and drops one that the window's end cuts through. For a window of 14 bytes
  // at offset 8 and width 4, stop goes from 22 to 20, and end_ goes with it so that nothing behind
  // is touched.
  void swap_up_to(std::uint64_t stop, orv_tUInt32 width) {
    const std::uint64_t cut = (stop - done_) % width;
    if (cut != 0) end_ = stop -= cut;

    // Taken before the copy, which moves written() on. The numbers are then reversed in the
    // target, so a separate source stays as it was.
    char* number = target_ + written();
    copy_up_to(stop);
    for (; number != target_ + written(); number += width) std::reverse(number, number + width);
  }

  const orv_tNid peer_;
  char* const target_;
  const char* const source_;
  const std::uint64_t begin_;
  std::uint64_t done_;
  std::uint64_t end_;
  const bool indirect_;
  bool reached_ = false;  ///< Some attribute lies at or behind the window's start.
};

void require_known(ndc_eOp op) {
  if (op == ndc_eOp_encode || op == ndc_eOp_decode) return;

  char text[32];
  format_text(text, "unknown op: %d", op);
  kModule.bugcheck(NDC__OP, text);
}

// The op is checked but does not steer the swap. Once the swap has run, size holds the number of
// bytes left unconverted at the window's end, 2 in a 14-byte window of which 12 were done.
template <class Class>
bool convert(orv_tStatus* sts, const gdb_sNode& peer, const Class& layout, const orv_sAttrRef* aref, char* target,
             const char* source, orv_tUInt32& size, ndc_eOp op, orv_tUInt32 offset) {
  if (!has_other_byte_order(peer)) {
    if (target != source) std::copy_n(source, size, target);
    return true;
  }
  require_known(op);

  // Held while the run looks up embedded classes.
  const EnsureLocked lock;
  Swapper swapper(peer.nid, target, source, offset, size, aref != nullptr && (aref->Flags & orv_mAttrRef_Indirect));
  const orv_tStatus result = swapper.run(layout);
  size -= swapper.written();
  return report(sts, result, ok(result));
}

}  // namespace

// offset places the window in the body, while offs is where its bytes lie in both buffers.
orv_tBoolean ndc_ConvertData(orv_tStatus* sts, const gdb_sNode* np, const gdb_sClass* cp, const orv_sAttrRef* arp,
                             void* tp, const void* sp, orv_tUInt32* size, ndc_eOp op, orv_tUInt32 offset,
                             orv_tUInt32 offs) {
  return convert(sts, *np, *cp, arp, static_cast<char*>(tp) + offs, static_cast<const char*>(sp) + offs, *size, op,
                 offset);
}

orv_tBoolean ndc_ConvertRemoteData(orv_tStatus* sts, const gdb_sNode* np, const gdb_sCclass* ccp,
                                   const orv_sAttrRef* arp, void* tp, const void* sp, orv_tUInt32* size, ndc_eOp op,
                                   orv_tUInt32 offset, orv_tUInt32 offs) {
  return convert(sts, *np, *ccp, arp, static_cast<char*>(tp) + offs, static_cast<const char*>(sp) + offs, *size, op,
                 offset);
}
