/*
 * Gives each signal a cell in the shared area of its kind and links signals and channels to each
 * other. For each kind in turn a fresh `SignalPlacer` opens the areas, clears the back references
 * of the channels, then walks the class lists; `add()` connects a signal, if its class has a
 * connection, before placing it. The areas of a kind advance by one running count, except that
 * blocks also count bytes. The results are written straight into the object bodies, and the counts
 * go to the IOHandler object only if no signal failed, so that object has to exist first.
 */
#include "io/signals.h"

#include <algorithm>

#include "base/errh.h"
#include "io/lookup.h"
#include "io/out_of_memory.h"
#include "io/signal_kinds.h"

using namespace orv;
using namespace orv::io;

namespace {

constexpr float kShortestBusCycle = 0.02F;
constexpr float kDefaultBusCycle = 0.2F;
// A serial cycle below this becomes the default, not this limit: 0.3 turns into 1.0, whereas a bus
// cycle of 0.01 turns into 0.02.
constexpr float kShortestSerialCycle = 0.5F;
constexpr float kDefaultSerialCycle = 1.0F;

constexpr orv_tUInt32 kBlockAlignment = 8;

bool ends_class_list(orv_tStatus sts) { return sts == GDH__NO_TYPE || sts == GDH__NOSUCHOBJ || sts == GDH__BADOBJTYPE; }

/// Calls `visit` with each object and embedded object of a class. `listed_as` names the class in the log, should its
/// list be out of reach.
template <class Visit>
orv_tStatus for_each_instance(orv_tCid cid, Visit visit, const char* listed_as = nullptr) {
  orv_sAttrRef aref;
  orv_tStatus sts = gdh_GetClassListAttrRef(cid, &aref);
  if (failed(sts) && !ends_class_list(sts) && listed_as != nullptr) {
    errh_Error("Get class list of %s\n%m", listed_as, sts);
  }

  // `aref` is both the position in the list and the place for the next one. The first failed visit
  // ends the walk, and its status is returned as it is.
  for (; ok(sts); sts = gdh_GetNextAttrRef(cid, &aref, &aref)) {
    if (const orv_tStatus result = visit(aref); failed(result)) return result;
  }
  return ends_class_list(sts) ? IO__SUCCESS : sts;
}

/// The body of an area object. One that was never opened holds nothing and is never too small.
class AreaBody {
 public:
  orv_tStatus open(std::optional<Area> area) {
    if (!area) return IO__SUCCESS;
    name_ = definition_of(*area).name;

    orv_tOid oid;
    orv_tStatus sts = gdh_NameToObjid(name_, &oid);
    if (ok(sts)) sts = gdh_GetObjectSize(oid, &size_);
    return ok(sts) ? body_address(cdh_ObjidToAref(oid), &bytes_) : sts;
  }

  /// Logs an error if not.
  bool holds(std::size_t bytes) const {
    if (name_ == nullptr || bytes <= size_) return true;
    errh_Error("IO init: Area is too small '%s'", name_);
    return false;
  }

  std::byte* at(std::size_t offset) const { return bytes_ + offset; }

  // An init area is an array of 64-bit entries.
  bool holds_entries(std::size_t count) const { return holds(count * sizeof(orv_tUInt64)); }
  orv_tUInt64* entry(std::size_t index) const { return reinterpret_cast<orv_tUInt64*>(bytes_) + index; }

 private:
  const char* name_ = nullptr;
  std::byte* bytes_ = nullptr;
  orv_tUInt32 size_ = 0;
};

// `body` points at the object in the database, so a write through `field()` changes the signal
// itself, even from a const method. `name` is filled only for classes with a connection.
struct Signal {
  orv_sAttrRef aref;
  const SignalClass& signal_class;
  std::byte* body = nullptr;
  std::string name;

  template <class Field>
  Field& field(std::size_t offset) const {
    return *reinterpret_cast<Field*>(body + offset);
  }
  orv_sAttrRef& connection() const { return field<orv_sAttrRef>(*signal_class.connection); }
  orv_tUInt32& value_index() const { return field<orv_tUInt32>(signal_class.value_index); }
};

/// An array attribute of a block signal.
struct Elements {
  orv_sAttrRef aref;
  orv_tTid type;
  // Of the whole attribute, not of one element: 4 elements of 10 bytes give 40.
  orv_tUInt32 size;
  orv_tUInt32 count;
  std::byte* address;

  orv_tStatus describe() {
    const orv_tStatus sts = gdh_GetAttributeCharAttrref(&aref, &type, &size, nullptr, &count);
    return ok(sts) ? body_address(aref, &address) : sts;
  }
};

/// What all channel classes begin with.
struct ChannelHead {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
};

/// Places and connects the signals of one kind.
class SignalPlacer {
 public:
  explicit SignalPlacer(const SignalKind& kind) : kind_(kind) {}

  orv_tStatus run(orv_sClass_IOHandler& handler);

 private:
  bool is_of_other_direction(orv_tCid channel_class, const void* channel) const;
  orv_tStatus disconnect_channels(orv_tCid cid) const;
  void connect_to_channel(const Signal& signal) const;

  orv_tStatus take_element(const void* initial_value, orv_tUInt32* index);
  orv_tStatus place_value(const Signal& signal);
  orv_tStatus place_block(const Signal& signal);
  orv_tStatus place_elements(const Signal& signal, const Elements& values, const Elements& initial_values);

  orv_tStatus add(const orv_sAttrRef& aref, const SignalClass& signal_class);
  orv_tStatus add_all(orv_tCid cid, const SignalClass& signal_class);
  orv_tStatus add_values();
  orv_tStatus add_blocks();

  bool has_blocks() const { return kind_.initial_sizes.has_value(); }
  std::size_t element_size() const { return definition_of(kind_.values).element_size; }

  const SignalKind& kind_;
  AreaBody values_;
  AreaBody absolute_values_;
  AreaBody initial_values_;
  AreaBody initial_sizes_;
  orv_tUInt32 count_ = 0;             ///< Elements handed out.
  orv_tUInt32 block_bytes_ = 0;       ///< Bytes handed out to blocks.
  orv_tStatus placed_ = IO__SUCCESS;  ///< Of the last signal. After a failure the IOHandler keeps its counts.
};

// The class is tested before the cast, which holds for `ChanD` alone. While Di is placed, a
// `ChanD` of type Do counts as foreign.
bool SignalPlacer::is_of_other_direction(orv_tCid channel_class, const void* channel) const {
  return channel_class == orv_eClass_ChanD && static_cast<const orv_sClass_ChanD*>(channel)->Type != kind_.chand_type;
}

// Without this, a link left by an earlier run would be logged as a double connection. `ChanD`
// channels of the other direction are left alone, or placing Do would wipe the links that Di has
// just made. A channel whose body can't be had is skipped.
orv_tStatus SignalPlacer::disconnect_channels(orv_tCid cid) const {
  return for_each_instance(cid, [&](const orv_sAttrRef& aref) {
    ChannelHead* channel = nullptr;
    if (ok(body_address(aref, &channel)) && !is_of_other_direction(cid, channel)) channel->SigChanCon.Objid = orv_cNOid;
    return IO__SUCCESS;
  });
}

// A signal that can't be connected still gets its cell, hence no status.
void SignalPlacer::connect_to_channel(const Signal& signal) const {
  const char* name = signal.name.c_str();
  orv_sAttrRef& connection = signal.connection();
  if (cdh_ObjidIsNull(connection.Objid)) return errh_Info("IO init: Signal is not connected '%s'", name);
  // Replaces the symbol in the signal itself, so `io_connect_status` later sees the real
  // reference.
  if (failed(io_replace_symbol(&connection, &signal.aref))) return;

  orv_tCid cid = 0;
  ChannelHead* channel = nullptr;
  const ChannelClasses& allowed = signal.signal_class.channels;
  // An unused place in `allowed` holds 0, so a class of 0 would be found there and is refused
  // first. The body is fetched last, once the class is known to begin like `ChannelHead`.
  if (failed(gdh_GetAttrRefTid(&connection, &cid)) || cid == 0 || std::ranges::count(allowed, cid) == 0 ||
      failed(body_address(connection, &channel))) {
    return errh_Error("IO init: Signal SigChanCon error '%s'", name);
  }

  // Both errors are logged only and the channel is linked all the same; of two signals on one
  // channel, it refers to the later.
  if (is_of_other_direction(cid, channel)) {
    errh_Error("IO init: ChanD type is not %s '%s'", kind_.name, name);
  } else if (cdh_ObjidIsNotNull(channel->SigChanCon.Objid)) {
    errh_Error("IO init: Double signal connection '%s' and '%s'", name, name_for_log(channel->SigChanCon).c_str());
  }
  channel->SigChanCon = signal.aref;
}

/// Hands out the next element of the areas. `initial_value` may be null.
orv_tStatus SignalPlacer::take_element(const void* initial_value, orv_tUInt32* index) {
  // Widened before the addition, so the sum can't wrap at 32 bits. The areas are checked together
  // before the count moves; one that the kind lacks passes.
  const std::size_t needed = std::size_t{count_} + 1;
  if (!values_.holds(needed * element_size()) || !absolute_values_.holds(needed * element_size()) ||
      !initial_values_.holds_entries(needed) || !initial_sizes_.holds_entries(needed)) {
    return GDH__SIZE;
  }

  *index = count_++;
  if (kind_.initial_values) gdh_StoreRtdbPointer(initial_values_.entry(*index), initial_value);
  return IO__SUCCESS;
}

// `take_element` writes the index straight into the signal's `ValueIndex`. The cell pointer
// follows from it: index 3 with elements of 4 bytes lies at offset 12, in the absolute area as
// well.
orv_tStatus SignalPlacer::place_value(const Signal& signal) {
  const SignalClass& layout = signal.signal_class;
  const void* initial_value = layout.initial_value ? signal.body + *layout.initial_value : nullptr;
  if (const orv_tStatus sts = take_element(initial_value, &signal.value_index()); failed(sts)) return sts;

  const std::size_t offset = signal.value_index() * element_size();
  gdh_StoreRtdbPointer(&signal.field<orv_tRtdbRef>(*layout.value), values_.at(offset));
  if (layout.absolute_value) {
    gdh_StoreRtdbPointer(&signal.field<orv_tRtdbRef>(*layout.absolute_value), absolute_values_.at(offset));
  }

  if (layout.connection) io_connect_status(&signal.aref, &signal.connection());
  return IO__SUCCESS;
}

orv_tStatus SignalPlacer::place_block(const Signal& signal) {
  Elements values;
  Elements initial_values;
  // The place of these attributes differs between subclasses, so they are found by name. A block
  // with a structure, size or type error is logged and left without a cell, while the others go
  // on.
  if (failed(gdh_ArefANameToAref(&signal.aref, "ActualValue", &values.aref)) ||
      failed(gdh_ArefANameToAref(&signal.aref, "InitialValue", &initial_values.aref))) {
    errh_Error("IO init: Signal class structure error '%s'", signal.name.c_str());
    return IO__SUCCESS;
  }
  if (const orv_tStatus sts = values.describe(); failed(sts)) return sts;
  if (const orv_tStatus sts = initial_values.describe(); failed(sts)) return sts;

  static_assert(offsetof(orv_sClass_Bi, Size) == offsetof(orv_sClass_Bo, Size));
  const orv_tUInt32 size = signal.field<orv_tUInt32>(offsetof(orv_sClass_Bi, Size));
  // `Size` is compared with all of `InitialValue`, so 4 elements of 10 bytes need a `Size` of 40.
  if (size != initial_values.size || values.count != initial_values.count || values.type != initial_values.type) {
    errh_Error("IO init: Signal size or type error '%s'", signal.name.c_str());
    return IO__SUCCESS;
  }
  return place_elements(signal, values, initial_values);
}

// Rounds the start up to the alignment, so 13 becomes 16 and 16 stays. Only the first element is
// aligned; the others follow closely: two of 10 bytes from 16 lie at 16 and 26, and the next
// signal starts at 40.
orv_tStatus SignalPlacer::place_elements(const Signal& signal, const Elements& values, const Elements& initial_values) {
  block_bytes_ = (block_bytes_ + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  if (!values_.holds(std::size_t{block_bytes_} + std::max(values.size, initial_values.size))) return GDH__SIZE;
  signal.value_index() = block_bytes_;

  for (orv_tUInt32 i = 0; i < values.count; ++i) {
    // Divided inside the loop, so a count of 0 never divides. The result fills the low half of the
    // element's size entry and the block's byte offset the high half: offset 16 with size 10 gives
    // 0x100000000A.
    const std::size_t initial_size = initial_values.size / values.count;
    orv_tUInt32 index;
    if (const orv_tStatus sts = take_element(initial_values.address + i * initial_size, &index); failed(sts))
      return sts;

    *initial_sizes_.entry(index) = orv_tUInt64{block_bytes_} << 32 | initial_size;
    gdh_StoreRtdbPointer(reinterpret_cast<orv_tRtdbRef*>(values.address) + i, values_.at(block_bytes_));
    block_bytes_ += values.size / values.count;
  }

  io_connect_status(&signal.aref, &signal.connection());
  return IO__SUCCESS;
}

// `connect_to_channel` reads the connection from the body, so the body comes first. A remote
// signal is passed over only if its class has no connection; otherwise that status ends the run.
orv_tStatus SignalPlacer::add(const orv_sAttrRef& aref, const SignalClass& signal_class) {
  Signal signal{aref, signal_class};
  const orv_tStatus found = body_address(aref, &signal.body);
  if (found == GDH__REMOTE && !signal_class.connection) return IO__SUCCESS;
  if (failed(found)) return found;

  if (signal_class.connection) {
    if (const orv_tStatus sts = full_name(aref, &signal.name); failed(sts)) return sts;
    connect_to_channel(signal);
  }
  return has_blocks() ? place_block(signal) : place_value(signal);
}

// `placed_` keeps the status of the visit apart from that of the list, since `for_each_instance`
// returns either one and `run()` must tell them apart.
orv_tStatus SignalPlacer::add_all(orv_tCid cid, const SignalClass& signal_class) {
  const auto add_one = [&](const orv_sAttrRef& aref) { return placed_ = add(aref, signal_class); };
  return for_each_instance(cid, add_one, signal_class.connection ? nullptr : kind_.name);
}

// The reserved elements are taken first, which puts them at the start of the area, and have no
// initial value.
orv_tStatus SignalPlacer::add_values() {
  orv_tStatus sts = IO__SUCCESS;
  for (orv_tUInt32 index; ok(sts) && count_ < kind_.reserved_elements;) sts = placed_ = take_element(nullptr, &index);

  if (ok(sts)) sts = add_all(kind_.signals.cid, kind_.signals);
  if (ok(sts) && kind_.more_signals) sts = add_all(kind_.more_signals->cid, *kind_.more_signals);
  return sts;
}

orv_tStatus SignalPlacer::add_blocks() {
  const orv_tCid base = kind_.signals.cid;
  orv_tCid cid;
  for (orv_tStatus next = gdh_GetSubClassList(base, &cid); ok(next); next = gdh_GetNextSubClass(base, cid, &cid)) {
    if (const orv_tStatus sts = add_all(cid, kind_.signals); failed(sts)) return sts;
  }
  return IO__SUCCESS;
}

// The channels are cleared before the first signal connects, and a failure up to there leaves the
// counts as they were.
orv_tStatus SignalPlacer::run(orv_sClass_IOHandler& handler) {
  orv_tStatus sts = values_.open(kind_.values);
  if (ok(sts)) sts = absolute_values_.open(kind_.absolute_values);
  if (ok(sts)) sts = initial_values_.open(kind_.initial_values);
  if (ok(sts)) sts = initial_sizes_.open(kind_.initial_sizes);

  for (const orv_tCid cid : kind_.signals.channels) {
    if (ok(sts) && cid != 0) sts = disconnect_channels(cid);
  }

  if (failed(sts)) return sts;

  sts = has_blocks() ? add_blocks() : add_values();
  // A class list that broke off is different: the counts of the signals placed so far are still
  // stored, and its status is returned after that.
  if (failed(placed_)) return placed_;

  // For blocks this is bytes, gaps included, and the number of elements goes to the other counter.
  handler.*definition_of(kind_.values).count = has_blocks() ? block_bytes_ : count_;
  if (has_blocks()) handler.*definition_of(*kind_.initial_sizes).count = count_;
  return sts;
}

orv_tStatus place_signals(const SignalKind& kind, orv_sClass_IOHandler& handler) {
  return unless_out_of_memory([&] { return SignalPlacer(kind).run(handler); }, IO__ALLOC);
}

orv_tStatus create_iohandler_object() {
  orv_tOid oid;
  orv_sClass_IOHandler* handler = nullptr;
  orv_tStatus sts =
      gdh_CreateObject("orvNode-IOHandler", orv_eClass_IOHandler, sizeof *handler, &oid, orv_cNOid, 0, orv_cNOid);
  if (ok(sts)) sts = body_address(cdh_ObjidToAref(oid), &handler);
  if (failed(sts)) return sts;

  handler->CycleTimeBus = kDefaultBusCycle;
  handler->CycleTimeSerial = kDefaultSerialCycle;
  return IO__SUCCESS;
}

}  // namespace

orv_tStatus io_get_iohandler_object(orv_sClass_IOHandler** o, orv_tOid* roid) {
  orv_tOid oid;
  orv_tStatus sts = gdh_GetClassList(orv_eClass_IOHandler, &oid);
  if (ok(sts)) sts = body_address(cdh_ObjidToAref(oid), o);
  if (failed(sts)) return sts;

  if (roid != nullptr) *roid = oid;
  return IO__SUCCESS;
}

orv_tStatus io_init_iohandler_object() {
  orv_sClass_IOHandler* handler = nullptr;
  const orv_tStatus sts = io_get_iohandler_object(&handler, nullptr);
  // Only these two statuses mean that there is no object; after another failure none is created.
  if (sts == GDH__NOSUCHOBJ || sts == GDH__NO_TYPE) return create_iohandler_object();
  if (failed(sts)) return sts;

  if (handler->CycleTimeBus < kShortestBusCycle) handler->CycleTimeBus = kShortestBusCycle;
  if (handler->CycleTimeSerial < kShortestSerialCycle) handler->CycleTimeSerial = kDefaultSerialCycle;
  return IO__SUCCESS;
}

orv_tStatus io_init_signals() {
  // If this leaves no object behind, the lookup below fails and ends the work.
  io_init_iohandler_object();
  orv_sClass_IOHandler* handler = nullptr;
  if (const orv_tStatus sts = io_get_iohandler_object(&handler, nullptr); failed(sts)) return sts;

  for (const auto init_kind :
       {io_init_di_signals, io_init_do_signals, io_init_ai_signals, io_init_ao_signals, io_init_co_signals,
        io_init_dv_signals, io_init_av_signals, io_init_ii_signals, io_init_io_signals, io_init_iv_signals,
        io_init_atv_signals, io_init_dtv_signals, io_init_sv_signals, io_init_bi_signals, io_init_bo_signals}) {
    if (const orv_tStatus sts = init_kind(handler); failed(sts)) return sts;
  }
  return io_init_iohandler_object();
}

// `io_op` is dereferenced here and must not be null, which holds for the functions below too.
orv_tStatus io_init_di_signals(orv_sClass_IOHandler* io_op) { return place_signals(kDiKind, *io_op); }
orv_tStatus io_init_do_signals(orv_sClass_IOHandler* io_op) { return place_signals(kDoKind, *io_op); }
orv_tStatus io_init_ai_signals(orv_sClass_IOHandler* io_op) { return place_signals(kAiKind, *io_op); }
orv_tStatus io_init_ao_signals(orv_sClass_IOHandler* io_op) { return place_signals(kAoKind, *io_op); }
orv_tStatus io_init_co_signals(orv_sClass_IOHandler* io_op) { return place_signals(kCoKind, *io_op); }
orv_tStatus io_init_dv_signals(orv_sClass_IOHandler* io_op) { return place_signals(kDvKind, *io_op); }
orv_tStatus io_init_av_signals(orv_sClass_IOHandler* io_op) { return place_signals(kAvKind, *io_op); }
orv_tStatus io_init_ii_signals(orv_sClass_IOHandler* io_op) { return place_signals(kIiKind, *io_op); }
orv_tStatus io_init_io_signals(orv_sClass_IOHandler* io_op) { return place_signals(kIoKind, *io_op); }
orv_tStatus io_init_iv_signals(orv_sClass_IOHandler* io_op) { return place_signals(kIvKind, *io_op); }
orv_tStatus io_init_atv_signals(orv_sClass_IOHandler* io_op) { return place_signals(kATvKind, *io_op); }
orv_tStatus io_init_dtv_signals(orv_sClass_IOHandler* io_op) { return place_signals(kDTvKind, *io_op); }
orv_tStatus io_init_sv_signals(orv_sClass_IOHandler* io_op) { return place_signals(kSvKind, *io_op); }
orv_tStatus io_init_bi_signals(orv_sClass_IOHandler* io_op) { return place_signals(kBiKind, *io_op); }
orv_tStatus io_init_bo_signals(orv_sClass_IOHandler* io_op) { return place_signals(kBoKind, *io_op); }
