// Converting a window on a body from one version of its class to another.
#include <algorithm>
#include <cstring>
#include <span>

#include "base/bugcheck.h"
#include "base/status.h"
#include "remote/cmvolc.h"
#include "remote/field.h"
#include "remote/ndc.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_ndc"};

enum class Direction { kToNative, kToRemote };

/// Both versions of one class, and the table that pairs their attributes if one is to be used.
struct Versions {
  const gdb_sClass& native;
  const gdb_sCclass& remote;
  // Null if partners are to be searched for. Otherwise row i belongs to attribute i of the native
  // class, so a table fits only a conversion whose target is native.
  const ndc_sRemoteToNative* table = nullptr;
};

/// Where a body, or an attribute, lies in the outermost body.
struct Place {
  std::uint64_t start;
  std::uint64_t size;

  std::uint64_t end() const { return start + size; }
};

/// An attribute of the target, its partner in the source, and where each begins.
struct Pair {
  Field target;
  Field source;
  conv_eIdx conversion;
  std::uint64_t target_at;
  std::uint64_t source_at;
};

// A buffer that holds part of a body, bytes[0] being the body's byte at `begin`. With begin 100
// and 50 bytes, from(120) gives the last 30 bytes, while from(99) and from(150) are empty.
template <class Byte>
struct Window {
  std::span<Byte> bytes;
  std::uint64_t begin;

  std::uint64_t end() const { return begin + bytes.size(); }

  /// From a place in the body to the window's end; empty if the place lies outside.
  std::span<Byte> from(std::uint64_t at) const {
    return at >= begin && at < end() ? bytes.subspan(at - begin) : std::span<Byte>{};
  }
};

bool has_width_of_type(const Field& field) {
  const orv_tUInt32 width = converted_width(field.type);
  return width == 0 || width == field.value_size();
}

bool is_convertible(const Pair& pair) {
  // Must come first: values() picks from conv_Fctn by this index without testing it again.
  if (pair.conversion == conv_eIdx_invalid || pair.conversion >= conv_eIdx_) return false;
  if (!is_type(pair.target.type)) return false;  // A pointer to an object, whose layout may differ.
  // Copying between equal sizes does not interpret the value, so the type's own width does not
  // matter here.
  if (pair.conversion == conv_eIdx_copy && pair.target.value_size() == pair.source.value_size()) return true;
  return has_width_of_type(pair.target) && has_width_of_type(pair.source);
}

/// In a body, a pointer attribute is the words that refer to its values. They are carried over as they are.
std::optional<Pair> as_words(Pair pair) {
  // A pointer against a plain value, or an indirect one against a direct one, makes no pair, and
  // attribute() zeroes the target.
  if (!pair.target.is_pointer() || !pair.source.is_pointer() || pair.target.is_indirect() != pair.source.is_indirect())
    return std::nullopt;

  for (Field* field : {&pair.target, &pair.source}) {
    field->size = field->extent();
    field->type = orv_eType_Buffer;
  }
  pair.conversion = conv_eIdx_copy;
  return pair;
}

/// What there is room for of a text, as a read without conversion delivers it.
void copy_leading_text(std::span<char> room, std::span<const char> cell) {
  const std::size_t length = std::min(room.size(), cell.size());
  std::copy_n(cell.begin(), length, room.begin());
  // A text that fills the room gets no terminator: 6 letters into 3 bytes give the first 3. Into 8
  // bytes they are followed by one zero, and the last byte stays as it was.
  if (length < room.size()) room[length] = '\0';
}

/// Walks the attributes of the target's version that lie in its window, and fills each from its partner.
class Converter {
 public:
  Converter(Direction direction, orv_tNid peer, orv_mAttrRef flags, Window<char> target, Window<const char> source)
      : direction_(direction), peer_(peer), flags_(flags), target_(target), source_(source), done_(target.begin) {}

  // A walk that went well still ends in NDC__OFFSET if no attribute reached past the window's
  // start, as when the window begins behind the last one.
  orv_tStatus run(const Versions& versions) {
    const Place native{0, versions.native.size};
    const Place remote{0, versions.remote.size};
    const orv_tStatus sts = to_native() ? body(versions, native, remote) : body(versions, remote, native);
    return ok(sts) && !reached_ ? NDC__OFFSET : sts;
  }

  orv_tUInt32 room_left() const { return target_.end() - done_; }

 private:
  bool to_native() const { return direction_ == Direction::kToNative; }

  // Converts one body, the outermost or a nested object's. For an attribute that is an object it
  // calls objects(), which calls back here for the elements that both sides have.
  orv_tStatus body(const Versions& versions, Place target, Place source) {
    const orv_tUInt32 count = to_native() ? versions.native.acount : versions.remote.acount;
    for (orv_tUInt32 i = 0; i < count && !finished_; ++i) {
      const Field field =
          to_native() ? field_of(attributes_of(versions.native)[i]) : field_of(attributes_of(versions.remote)[i]);
      if (!field.lies_within(target.size)) continue;

      const Place place{target.start + field.offs, field.extent()};
      if (place.end() <= target_.begin) continue;
      // Set before the test for the window's end, so a window on a mere gap in front of a later
      // attribute is a success with nothing written, not an offset error.
      reached_ = true;
      // Skips rather than ends the loop, so the attributes need not be sorted by offset.
      if (place.start >= target_.end()) continue;

      const std::optional<Pair> pair = pair_up(versions, i, field, target, source);
      if (!pair) {
        zero(place);
        continue;
      }
      // The table at hand covers this class alone, so only the choice to use tables is handed
      // down; objects() gets the nested class's own.
      const orv_tStatus sts = field.is_object() ? objects(*pair, versions.table != nullptr) : attribute(*pair);
      if (failed(sts)) return sts;
    }
    return NDC__SUCCESS;
  }

  // Finds where a target attribute's value comes from. There is no pair if the source's version
  // has no partner or the partner sticks out of the source body; body() then zeroes the target.
  std::optional<Pair> pair_up(const Versions& versions, orv_tUInt32 index, const Field& field, Place target,
                              Place source) const {
    Pair pair{.target = field, .target_at = target.start + field.offs};
    if (versions.table != nullptr) {
      const auto [cidx, raidx] = versions.table[index];
      kModule.require(raidx < versions.remote.acount || raidx == ndc_cNoPartner,
                      "raidx < ccp->acount || raidx == UINT_MAX");
      if (raidx == ndc_cNoPartner) return std::nullopt;

      pair.source = field_of(attributes_of(versions.remote)[raidx]);
      pair.conversion = cidx;
    } else {
      const std::optional<Field> partner =
          to_native() ? partner_in(versions.remote, field) : partner_in(versions.native, field);
      if (!partner) return std::nullopt;

      pair.source = *partner;
      pair.conversion = conv_GetIdx(partner->type, field.type);
    }

    pair.source_at = source.start + pair.source.offs;
    return pair.source.lies_within(source.size) ? std::optional(pair) : std::nullopt;
  }

  template <class Class>
  static std::optional<Field> partner_in(const Class& version, const Field& field) {
    const std::optional<orv_tUInt32> index = partner_index(field, version);
    return index ? std::optional(field_of(attributes_of(version)[*index])) : std::nullopt;
  }

  // Each side steps by its own stride, since the class may differ in size between the versions:
  // with strides of 24 in the source and 32 in the target, element 2 is read at 48 and written at
  // 64.
  orv_tStatus objects(const Pair& pair, bool by_table) {
    const gdb_sClass* native = db::class_by_id(nullptr, pair.target.cid);
    gdb_sCclass* remote = find_cached_class(nullptr, peer_, pair.target.cid);
    if (native == nullptr || remote == nullptr) return GDH__NOSUCHCLASS;
    cmvolc_TouchClass(remote);

    orv_tStatus sts = NDC__SUCCESS;
    const Versions versions{*native, *remote, by_table ? table_of(&sts, *native, *remote) : nullptr};
    if (failed(sts)) return NDC__CONVERT;

    // Elements the source lacks are zeroed: with 5 in the target and 3 in the source, these are
    // elements 3 and 4.
    for (std::uint64_t i = first_element(pair); i < pair.target.elem && ok(sts) && !finished_; ++i) {
      const Place target{pair.target_at + i * pair.target.stride(), pair.target.stride()};
      if (target.start >= target_.end()) break;

      if (i < pair.source.elem)
        sts = body(versions, target, {pair.source_at + i * pair.source.stride(), pair.source.stride()});
      else
        zero(target);
    }
    return sts;
  }

  /// Whether the references name this attribute, or elements of it, rather than a body around it.
  bool is_named(const Pair& pair) const {
    // The flags decide first, and the indirect one outranks the others. Without them, a window
    // wholly inside the attribute names it: for 16 bytes at 40, the window from 44 to 52 does,
    // that from 40 to 60 does not.
    if (flags_ & orv_mAttrRef_Indirect) return true;
    if (flags_ & (orv_mAttrRef_Object | orv_mAttrRef_ObjectAttr)) return false;

    const std::uint64_t size = std::max<std::uint64_t>(pair.target.extent(), pair.target.size);
    return pair.target_at <= target_.begin && target_.end() <= pair.target_at + size;
  }

  orv_tStatus attribute(const Pair& pair) {
    if (is_named(pair)) {
      // Set whatever the outcome, as nothing else was asked for. A named attribute that cannot be
      // converted is an error, whereas one met while converting a body is zeroed below.
      finished_ = true;
      return is_convertible(pair) ? values(pair) : NDC__NOCONV;
    }

    const bool has_pointer = pair.target.is_pointer() || pair.source.is_pointer();
    const std::optional<Pair> stored = has_pointer ? as_words(pair) : pair;
    if (stored && is_convertible(*stored)) return values(*stored);

    zero({pair.target_at, pair.target.extent()});
    return NDC__SUCCESS;
  }

  orv_tStatus values(const Pair& pair) {
    const std::uint64_t first = first_element(pair);
    const std::uint64_t at = pair.target_at + first * pair.target.stride();
    // Refuses a window that starts inside an element. For 4-byte elements at 100, windows from 108
    // and from 110 both get element 2, which begins at 108, so only the first is accepted.
    if (at < target_.begin) return NDC__OFFSET;

    const std::size_t target_size = pair.target.value_size();
    std::span<char> room = target_.from(at);
    room = room.first(std::min(room.size(), (pair.target.elem - first) * target_size));
    // For types of fixed width the room shrinks to whole elements: 10 bytes become 8 for 4-byte
    // elements. Other types may end in part of a cell.
    if (converted_width(pair.target.type) != 0) room = room.first(room.size() / target_size * target_size);

    const std::size_t source_size = pair.source.value_size();
    const std::span<const char> data = source_.from(pair.source_at + first * pair.source.stride());
    // Without this test the unsigned difference would wrap when the window begins behind the
    // source's last element.
    const std::size_t remaining = first < pair.source.elem ? pair.source.elem - first : 0;
    const std::size_t count = std::min(remaining, data.size() / source_size);

    int left = room.size();
    const int cells = (room.size() + target_size - 1) / target_size;
    if (!conv_Fctn[pair.conversion](cells, target_size, room.data(), &left, count, source_size, data.data(),
                                    pair.source.flags))
      return NDC__CONVERT;

    if (pair.conversion == conv_eIdx_stringToString && left > 0) {
      // `cells` was rounded up, so the last one may be cut off: 20 bytes of 8-byte cells make 3,
      // with 4 bytes for cell 2. These take the first 4 characters of the source's cell 2, or just
      // a terminator if there is none.
      const std::size_t cut = cells - 1;
      copy_leading_text(room.last(left), cut < count ? data.subspan(cut * source_size, source_size) : data.first(0));
    }
    done_ = std::max(done_, at + room.size());
    return NDC__SUCCESS;
  }

  /// The first element of the target that reaches into the window.
  std::uint64_t first_element(const Pair& pair) const {
    return pair.target_at < target_.begin ? (target_.begin - pair.target_at) / pair.target.stride() : 0;
  }

  void zero(Place place) {
    // Only the part inside the window may be touched. The callers pass places that reach into it,
    // so `end` does not fall below `begin`.
    const std::uint64_t begin = std::max(place.start, target_.begin);
    const std::uint64_t end = std::min(place.end(), target_.end());
    std::ranges::fill(target_.from(begin).first(end - begin), '\0');
    done_ = std::max(done_, end);
  }

  const Direction direction_;
  const orv_tNid peer_;
  const orv_mAttrRef flags_;  ///< Of both references together.
  const Window<char> target_;
  const Window<const char> source_;
  std::uint64_t done_;     ///< The end of what has been written.
  bool reached_ = false;   ///< Some attribute lies at or behind the window's start.
  bool finished_ = false;  ///< The one attribute that was named is converted.
};

/// The arguments that all the public conversions have in common.
struct Job {
  Direction direction;
  orv_tNid peer;
  const orv_sAttrRef& target_ref;
  const orv_sAttrRef& source_ref;
  void* target;
  const void* source;
  // Where the target's window begins in the body. The two skips count bytes in the buffers and do
  // not move a window within the body.
  orv_tUInt32 offset;
  orv_tUInt32 target_skip;
  orv_tUInt32 source_skip;
};

bool convert(orv_tStatus* sts, const gdb_sCclass& remote, const ndc_sRemoteToNative* table, const Job& job,
             orv_tUInt32& size) {
  const gdb_sClass* native = db::class_by_id(sts, remote.key.cid);
  // A missing native class is an ordinary failure when data come in, but a bugcheck when they go
  // out.
  if (native == nullptr && job.direction == Direction::kToRemote)
    kModule.bugcheck(GDH__WEIRD, "can't find native class");
  if (native == nullptr) return false;

  // A reference without a size leaves it to the caller.
  const orv_tUInt32 room = job.target_ref.Size != 0 ? std::min(size, job.target_ref.Size) : size;
  const Window<char> target{{static_cast<char*>(job.target) + job.target_skip, room}, job.offset};
  const Window<const char> source{{static_cast<const char*>(job.source) + job.source_skip, job.source_ref.Size},
                                  job.source_ref.Offset};
  Converter converter(job.direction, job.peer, job.target_ref.Flags | job.source_ref.Flags, target, source);

  const orv_tStatus result = converter.run({*native, remote, table});
  // `size` comes in as the room and goes out as what is left, also after a failed conversion. With
  // size 100, a reference of 60 and all 60 written, it ends as 40.
  size -= room - converter.room_left();
  return report(sts, result, ok(result));
}

}  // namespace

orv_tBoolean ndc_ConvertRemoteToNativeData(orv_tStatus* sts, const gdb_sCclass* ccp, orv_tUInt32,
                                           const mvol_sAttribute*, const orv_sAttrRef* rarp, const orv_sAttrRef* narp,
                                           void* tp, const void* sp, orv_tUInt32* size, orv_tUInt32 offset,
                                           orv_tUInt32 toffs, orv_tUInt32 soffs, orv_tNid nid) {
  // This function and its counterpart for the other direction take the lock themselves, so the
  // caller must not hold it; the two that are given a table require it to be held.
  db::require_no_lock(kModule);
  const db::Locked lock;
  const Job job{Direction::kToNative, nid, *narp, *rarp, tp, sp, offset, toffs, soffs};
  return convert(sts, *ccp, nullptr, job, *size);
}

orv_tBoolean ndc_ConvertNativeToRemoteData(orv_tStatus* sts, const gdb_sCclass* ccp, orv_tUInt32,
                                           const mvol_sAttribute*, const orv_sAttrRef* rarp, const orv_sAttrRef* narp,
                                           void* tp, const void* sp, orv_tUInt32* size, orv_tUInt32 offset,
                                           orv_tUInt32 toffs, orv_tUInt32 soffs, orv_tNid nid) {
  db::require_no_lock(kModule);
  const db::Locked lock;
  const Job job{Direction::kToRemote, nid, *rarp, *narp, tp, sp, offset, toffs, soffs};
  return convert(sts, *ccp, nullptr, job, *size);
}

orv_tBoolean ndc_ConvertRemoteToNativeTable(orv_tStatus* sts, const gdb_sCclass* ccp, const ndc_sRemoteToNative* tbl,
                                            const orv_sAttrRef* rarp, const orv_sAttrRef* narp, void* tp,
                                            const void* sp, orv_tUInt32* size, orv_tUInt32 offset, orv_tUInt32 toffs,
                                            orv_tUInt32 soffs, orv_tBoolean* first, orv_tNid nid) {
  db::require_lock(kModule);
  *first = false;

  const Job job{Direction::kToNative, nid, *narp, *rarp, tp, sp, offset, toffs, soffs};
  return convert(sts, *ccp, tbl, job, *size);
}

orv_tBoolean ndc_ConvertRemoteToNativeTableOld(orv_tStatus* sts, const gdb_sCclass* ccp, const ndc_sRemoteToNative* tbl,
                                               const orv_sAttrRef* rarp, const orv_sAttrRef* narp, void* tp,
                                               const void* sp, orv_tUInt32 size) {
  db::require_lock(kModule);

  // The node matters for nested objects, whose remote class is looked up by it. `size` is a copy,
  // so the caller does not learn how much room was left.
  const gdb_sVolume* volume = db::volume_by_id(nullptr, narp->Objid.vid);
  orv_tBoolean first = true;
  return ndc_ConvertRemoteToNativeTable(sts, ccp, tbl, rarp, narp, tp, sp, &size, narp->Offset, 0, 0, &first,
                                        volume != nullptr ? volume->g.nid : orv_cNNid);
}

ndc_sRemoteToNative* ndc_UpdateRemoteToNativeTable(orv_tStatus* sts, ndc_sRemoteToNative* tbl, orv_tUInt32 tcnt,
                                                   const gdb_sClass* cp, const gdb_sCclass* ccp, orv_tNid) {
  // Tested before the first row is written, so a table that is too small stays untouched.
  if (tcnt < cp->acount) return report(sts, NDC__BUFOVRUN, nullptr);

  std::ranges::transform(attributes_of(*cp), tbl, [&](const gdb_sAttribute& attribute) -> ndc_sRemoteToNative {
    const Field field = field_of(attribute);
    const std::optional<orv_tUInt32> partner = partner_index(field, *ccp);
    if (!partner) return {conv_eIdx_invalid, ndc_cNoPartner};
    // An object has no conversion of its own. conv_eIdx_ stands in its row, and body() turns to
    // objects() before the index would be used.
    return {field.is_object() ? conv_eIdx_ : conv_GetIdx(attributes_of(*ccp)[*partner].type, field.type), *partner};
  });
  return report(sts, NDC__SUCCESS, tbl);
}

namespace orv::remote {

// Makes the table on first use and keeps it in the pool, so later calls only translate its
// reference. If the allocation fails, the result is null and the version is unchanged, so the next
// call tries again.
const ndc_sRemoteToNative* table_of(orv_tStatus* sts, const gdb_sClass& native, gdb_sCclass& version) {
  orv_tStatus status = NDC__SUCCESS;
  if (version.flags & gdb_mCclass_rnConv) {
    const auto* table = shm::address<ndc_sRemoteToNative>(gdbroot->pool, version.rnConv, &status);
    if (table == nullptr) kModule.bugcheck(status, "failed getting address for conversion table");
    return table;
  }

  // At least one row, so that a class without attributes does not ask the pool for 0 bytes.
  const orv_tUInt32 rows = std::max(native.acount, 1U);
  auto* table = shm::allocate<ndc_sRemoteToNative>(&status, gdbroot->pool, rows * sizeof(ndc_sRemoteToNative));
  if (table == nullptr) return report(sts, status, nullptr);

  ndc_UpdateRemoteToNativeTable(nullptr, table, rows, &native, &version, orv_cNNid);
  version.rnConv = db::reference_of(table);
  // Set last, because the flag vouches for a filled table and a stored reference.
  version.flags |= gdb_mCclass_rnConv;
  return table;
}

}  // namespace orv::remote
