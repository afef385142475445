/*
 * Finds the channels of a card and fills its channel list with the addresses of each channel, its
 * signal and the signal's value. `plan_channels` comes first: it decides whether the channels are
 * child objects or attributes in the card's body, and how many entries the list needs.
 * `link_channels` then follows that plan, and by that time `chanlist` must hold `ChanListSize`
 * entries. Both kinds of channel pass through `link_signal`, which changes an entry only when its
 * signal is completely resolved. The entries own direct links, which `unlink_channel` gives back.
 */
#include "io/channel_list.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/cdh.h"
#include "base/errh.h"
#include "io/driver.h"
#include "io/lookup.h"
#include "io/supervision.h"

namespace orv::io {
namespace {

// What the linker must know of a channel class to reach its fields through an untyped body
// pointer, so that the rest needs no template for each class.
struct ChannelClass {
  orv_tCid cid;
  std::size_t stride;
  std::size_t connection;  ///< The offset of the reference to the signal.
  std::size_t number;      ///< The offset of the 16 bits that number it, or `kUnnumbered`.
};

// Offset 0 serves as the mark, so no class may have its number as the very first field.
constexpr std::size_t kUnnumbered = 0;

// The members that the body has decide the kind at compile time. `AttributeChanCon` is tested
// first, so a class with it counts as unnumbered whatever else it has.
template <class Body>
constexpr ChannelClass channel_class(orv_tCid cid) {
  if constexpr (requires { &Body::AttributeChanCon; }) {
    return {cid, sizeof(Body), offsetof(Body, AttributeChanCon), kUnnumbered};
  } else if constexpr (requires { &Body::Number; }) {
    return {cid, sizeof(Body), offsetof(Body, SigChanCon), offsetof(Body, Number)};
  } else {
    return {cid, sizeof(Body), offsetof(Body, SigChanCon), offsetof(Body, Size)};  // A block has no other number.
  }
}

// A class that is not listed here is neither counted nor linked. A new one also needs a case in
// `bus_item`, or it gets no room in the bus areas.
constexpr ChannelClass kChannelClasses[] = {
    channel_class<orv_sClass_ChanAi>(orv_eClass_ChanAi),
    channel_class<orv_sClass_ChanAit>(orv_eClass_ChanAit),
    channel_class<orv_sClass_ChanAo>(orv_eClass_ChanAo),
    channel_class<orv_sClass_ChanCo>(orv_eClass_ChanCo),
    channel_class<orv_sClass_ChanDi>(orv_eClass_ChanDi),
    channel_class<orv_sClass_ChanDo>(orv_eClass_ChanDo),
    channel_class<orv_sClass_ChanIi>(orv_eClass_ChanIi),
    channel_class<orv_sClass_ChanIo>(orv_eClass_ChanIo),
    channel_class<orv_sClass_ChanBi>(orv_eClass_ChanBi),
    channel_class<orv_sClass_ChanBo>(orv_eClass_ChanBo),
    channel_class<orv_sClass_ChanD>(orv_eClass_ChanD),
    channel_class<orv_sClass_ChanBiBlob>(orv_eClass_ChanBiBlob),
    channel_class<orv_sClass_ChanBoBlob>(orv_eClass_ChanBoBlob),
};

const ChannelClass* find_channel_class(orv_tCid cid) {
  const ChannelClass* found = std::ranges::find(kChannelClasses, cid, &ChannelClass::cid);
  return found != std::end(kChannelClasses) ? found : nullptr;
}

// Nothing checks the type: `Field` must be what really lies at that offset of the body.
template <class Field>
Field& field_at(void* body, std::size_t offset) {
  return *reinterpret_cast<Field*>(static_cast<char*>(body) + offset);
}

// Uses the same class table as `link_object`, so that without fixed numbering the list has a place
// for each channel object. A child whose class cannot be read is not counted.
int count_channel_objects(orv_tOid card) {
  int count = 0;
  for_each_child(card, [&](orv_tOid child) {
    orv_tCid cid;
    if (ok(gdh_GetObjectClass(child, &cid)) && find_channel_class(cid) != nullptr) ++count;
    return IO__SUCCESS;
  });
  return count;
}

/// Calls `visit` with the name and definition of each attribute of a class, the inherited ones included.
template <class Visit>
orv_tStatus for_each_attribute(orv_tCid cid, Visit visit) {
  gdh_sAttrDef* attributes = nullptr;
  int count = 0;
  orv_tStatus sts = gdh_GetObjectBodyDef(cid, &attributes, &count, orv_cNOid);
  // Takes ownership before the status is looked at, so the array is freed on every way out, also
  // when a visit fails.
  const std::unique_ptr<gdh_sAttrDef, void (*)(void*)> owner(attributes, std::free);

  // The first visit that fails ends the loop, and its status is what the caller gets.
  for (int i = 0; ok(sts) && i < count; ++i) sts = visit(attributes[i].attrName, attributes[i].attr->Param);
  return sts;
}

// Searches the body itself and one level of class attributes below it. An attribute "Block" at
// offset 100 with a channel "Ai" at 20 inside gives the name "Block.Ai" and offset 120.
orv_tStatus find_body_channels(orv_tCid card_class, std::vector<BodyChannels>* found) {
  const auto take_if_channel = [&](const std::string& name, const orv_sParam& attribute, orv_tUInt32 base) {
    if (find_channel_class(attribute.TypeRef) == nullptr) return false;

    const bool is_array = (attribute.Info.Flags & orv_mAdef_array) != 0;
    found->push_back({name, attribute.TypeRef, base + attribute.Info.Offset, is_array ? attribute.Info.Elements : 1});
    return true;
  };

  return for_each_attribute(card_class, [&](const std::string& name, const orv_sParam& outer) {
    // The channel test must come first: a channel that has been taken is not searched for further
    // channels inside.
    if (take_if_channel(name, outer, 0) || (outer.Info.Flags & orv_mAdef_isclass) == 0) return IO__SUCCESS;

    return for_each_attribute(outer.TypeRef, [&](const std::string& inner_name, const orv_sParam& inner) {
      take_if_channel(name + '.' + inner_name, inner, outer.Info.Offset);
      return IO__SUCCESS;
    });
  });
}

// Reads the signal's body, so `sop` must be set before; `link_signal` sees to that.
template <class Signal>
void* value_cell(const io_sChannel& entry) {
  return gdh_TranslateRtdbPointer(signal_of<Signal>(entry).ActualValue);
}

// A blob has no separate value cell: its bytes are the signal itself. The length is the smaller of
// the two, so a signal of 100 bytes on a channel with `Size` 40 gives 40.
template <class Blob>
orv_tStatus find_blob_bytes(io_sChannel& entry) {
  orv_tUInt32 size = 0;
  const orv_tStatus sts = gdh_GetAttributeCharAttrref(&entry.SigAref, nullptr, &size, nullptr, nullptr);
  entry.vbp = entry.sop;
  entry.SigStrSize = std::min(size, channel_of<Blob>(entry).Size);
  return sts;
}

orv_tStatus find_block_cells(io_sChannel& entry) {
  orv_sAttrRef value;
  orv_tTid type;
  orv_tUInt32 size;
  const orv_tRtdbRef* first_element = nullptr;

  // Each step runs only if the one before succeeded, and the results are used only after the check
  // below, as a failed call may leave them unset.
  orv_tStatus sts = gdh_ArefANameToAref(&entry.SigAref, "ActualValue", &value);
  if (ok(sts)) sts = gdh_GetAttributeCharAttrref(&value, &type, &size, nullptr, &entry.SigElem);
  if (ok(sts)) sts = body_address(value, &first_element);
  if (failed(sts)) return sts;

  entry.vbp = gdh_TranslateRtdbPointer(*first_element);
  entry.SigType = static_cast<orv_eType>(type);
  // The size covers the whole array: 800 bytes in 10 elements make strings of 80. The test for
  // elements also keeps the division from failing.
  if (entry.SigType == orv_eType_String && entry.SigElem > 0) entry.SigStrSize = size / entry.SigElem;
  return IO__SUCCESS;
}

bool is_block_signal(const io_sChannel& entry) {
  orv_tCid super;
  return ok(gdh_GetSuperClass(entry.SigClass, &super, entry.SigAref.Objid)) &&
         (super == orv_eClass_Bi || super == orv_eClass_Bo);
}

/// False if the signal is of no class that has a single value.
bool find_plain_cells(io_sChannel& entry) {
  switch (entry.SigClass) {
    case orv_eClass_Ai: entry.vbp = value_cell<orv_sClass_Ai>(entry); return true;
    case orv_eClass_Ao: entry.vbp = value_cell<orv_sClass_Ao>(entry); return true;
    case orv_eClass_Di: entry.vbp = value_cell<orv_sClass_Di>(entry); return true;
    case orv_eClass_Do: entry.vbp = value_cell<orv_sClass_Do>(entry); return true;
    case orv_eClass_Po: entry.vbp = value_cell<orv_sClass_Po>(entry); return true;
    case orv_eClass_Ii: entry.vbp = value_cell<orv_sClass_Ii>(entry); return true;
    case orv_eClass_Io: entry.vbp = value_cell<orv_sClass_Io>(entry); return true;
    case orv_eClass_Co:
      entry.abs_vbp = gdh_TranslateRtdbPointer(signal_of<orv_sClass_Co>(entry).AbsValue);
      // `vbp` is set only if the absolute cell exists, so the single test of `vbp` in
      // `link_signal` covers both cells.
      if (entry.abs_vbp != nullptr) entry.vbp = gdh_TranslateRtdbPointer(signal_of<orv_sClass_Co>(entry).RawValue);
      return true;
    default: return false;
  }
}

/// Gives no status for a signal of an unknown class. Leaves `vbp` null for one that has not been given a cell.
std::optional<orv_tStatus> find_cells(io_sChannel& entry) {
  // The signal's class decides first, then the channel's for blobs, and the superclass lookup is
  // left for what remains.
  if (find_plain_cells(entry)) return IO__SUCCESS;
  if (entry.ChanClass == orv_eClass_ChanBiBlob) return find_blob_bytes<orv_sClass_ChanBiBlob>(entry);
  if (entry.ChanClass == orv_eClass_ChanBoBlob) return find_blob_bytes<orv_sClass_ChanBoBlob>(entry);
  if (is_block_signal(entry)) return find_block_cells(entry);
  return std::nullopt;
}

/// Builds the entries of one card.
class ChannelLinker {
 public:
  ChannelLinker(io_sCtx& ctx, io_sCard& card, const std::string& name, bool fixed_numbering)
      : ctx_(ctx), card_(card), name_(name), fixed_numbering_(fixed_numbering) {}

  orv_tStatus link_object(orv_tOid oid);
  orv_tStatus io_handle_channels(const BodyChannels& attribute);

 private:
  // A channel that names no signal gives the default, which is success. `link_object` drops a
  // channel whose signal has an unknown class, while `io_handle_channels` looks at the status only
  // and keeps the entry without a signal.
  struct Signal {
    orv_tStatus sts = IO__SUCCESS;
    bool unknown_class = false;
  };

  Signal link_signal(io_sChannel& entry, const ChannelClass& channel_class, int number) const;
  bool has_place(int place) const;

  io_sCtx& ctx_;
  io_sCard& card_;
  // Refers to the caller's string, which must outlive the linker.
  const std::string& name_;
  bool fixed_numbering_;
  // Channels met so far, over all calls; it gives the next place, so one linker must serve the
  // whole card.
  int seen_ = 0;
};

/// Gives `entry`, which has its channel, the signal that the channel names, if that can be linked and has a cell.
ChannelLinker::Signal ChannelLinker::link_signal(io_sChannel& entry, const ChannelClass& channel_class,
                                                 int number) const {
  // All work is done on a copy, so that a failure halfway leaves `entry` without any trace of the
  // signal.
  io_sChannel connected = entry;
  connected.SigAref = field_at<orv_sAttrRef>(entry.cop, channel_class.connection);
  if (cdh_ObjidIsNull(connected.SigAref.Objid)) return {};
  if (failed(gdh_GetAttrRefTid(&connected.SigAref, &connected.SigClass))) return {};

  DirectLink signal(connected.SigAref);
  if (failed(signal.status())) return {};
  connected.sop = signal.address();

  const std::optional<orv_tStatus> sts = find_cells(connected);
  if (!sts) {
    errh_Error("IO init error: unknown signal class %s, chan nr %d", name_.c_str(), number);
    return {.unknown_class = true};
  }

  // A signal without a cell is treated like none at all, because conversion would have no place to
  // read or write. Only here does the entry take over the link.
  if (ok(*sts) && connected.vbp != nullptr) {
    connected.SigDlid = signal.release();
    entry = connected;
  }
  return {.sts = *sts};
}

bool ChannelLinker::has_place(int place) const {
  if (place < card_.ChanListSize) return true;

  if (fixed_numbering_) {
    errh_Error("IO init error: number out of range %s, chan nr %d", name_.c_str(), place);
  } else if (place == card_.ChanListSize) {
    errh_Error("IO init error: max number of channels exceeded %s, chan nr %d", name_.c_str(), seen_);
  }
  return false;
}

orv_tStatus ChannelLinker::link_object(orv_tOid oid) {
  io_sChannel entry{.ChanAref = cdh_ObjidToAref(oid)};
  if (const orv_tStatus sts = gdh_GetObjectClass(oid, &entry.ChanClass); failed(sts)) return sts;
  const ChannelClass* channel_class = find_channel_class(entry.ChanClass);
  if (channel_class == nullptr) return IO__SUCCESS;

  DirectLink channel(entry.ChanAref);
  if (failed(channel.status())) return channel.status();
  entry.cop = channel.address();

  const int number = channel_class->number == kUnnumbered ? 0 : field_at<orv_tUInt16>(entry.cop, channel_class->number);
  const int place = fixed_numbering_ ? number : seen_;
  // Counted before the checks below, so a channel that is then left out still uses up its place
  // and the ones after it keep theirs.
  ++seen_;
  if (!has_place(place)) return IO__SUCCESS;

  const Signal signal = link_signal(entry, *channel_class, number);
  if (failed(signal.sts) || signal.unknown_class) return signal.sts;
  // With fixed numbers an unconnected channel leaves its place alone, so it cannot push out a
  // connected one of the same number. Otherwise it is stored, since `BusLayout::add` must still
  // give it room.
  if (fixed_numbering_ && !is_connected(entry)) return IO__SUCCESS;

  entry.ChanDlid = channel.release();
  unlink_channel(card_.chanlist[place]);  // Of two channels with one number, the later counts.
  card_.chanlist[place] = entry;

  const orv_tStatus sts = io_ConnectToSupLst(ctx_.SupCtx, entry.SigClass, entry.SigAref.Objid, entry.sop);
  // The entry is already in the list and stays there; a failure here is only logged.
  if (failed(sts)) log_left_out(entry.SigAref, sts);
  return IO__SUCCESS;
}

orv_tStatus ChannelLinker::io_handle_channels(const BodyChannels& attribute) {
  // Never null, as `find_body_channels` takes only attributes whose class is in the table.
  const ChannelClass& channel_class = *find_channel_class(attribute.cid);

  for (orv_tUInt32 element = 0; element < attribute.elements && seen_ < card_.ChanListSize; ++element) {
    const int place = seen_++;
    std::string name = name_ + '.' + attribute.name;
    if (attribute.elements > 1) name += '[' + std::to_string(element) + ']';

    // The channel lies inside the card's body, so it needs no link of its own. With offset 200 and
    // a stride of 48, element 2 is at 296.
    io_sChannel entry{.cop = &field_at<char>(card_.op, attribute.offset + element * channel_class.stride),
                      .ChanClass = attribute.cid};
    orv_tStatus sts = gdh_NameToAttrref(orv_cNOid, name.c_str(), &entry.ChanAref);
    if (ok(sts)) sts = link_signal(entry, channel_class, place).sts;
    if (failed(sts)) return sts;

    card_.chanlist[place] = entry;
  }
  return IO__SUCCESS;
}

}  // namespace

orv_tStatus plan_channels(orv_tOid card, orv_tCid cid, const std::string& card_name, ChannelPlan* plan) {
  orv_tUInt16 limit = 0;
  plan->fixed_numbering =
      read_attribute(card_name, "MaxNoOfChannels", &limit) || read_attribute(card_name, "MaxNoOfCounters", &limit);

  int count = count_channel_objects(card);
  plan->has_channel_objects = count > 0;
  // Child objects take precedence: the body is searched only if there are none.
  if (!plan->has_channel_objects) {
    if (const orv_tStatus sts = find_body_channels(cid, &plan->body_channels); failed(sts)) return sts;
    for (const BodyChannels& attribute : plan->body_channels) count += static_cast<int>(attribute.elements);
  }

  // A fixed limit counts even if fewer channels exist: a limit of 16 with 3 channels gives 16
  // entries, since a number may be any place below it.
  plan->entries = plan->fixed_numbering ? limit : count;
  return IO__SUCCESS;
}

orv_tStatus link_channels(io_sCtx& ctx, io_sCard& card, const std::string& card_name, const ChannelPlan& plan) {
  ChannelLinker linker(ctx, card, card_name, plan.fixed_numbering);
  if (plan.has_channel_objects) {
    return for_each_child(card.Objid, [&](orv_tOid child) { return linker.link_object(child); });
  }

  for (const BodyChannels& attribute : plan.body_channels) {
    const orv_tStatus sts = linker.io_handle_channels(attribute);
    // A failing attribute costs only the rest of its own elements; the next attribute is still
    // tried.
    if (failed(sts)) log_left_out(cdh_ObjidToAref(card.Objid), sts);
  }
  return IO__SUCCESS;
}

// The links are dropped before the entry is cleared, as clearing loses their ids. The cleared
// entry has a null `cop`, which `bus_item` takes as empty.
void unlink_channel(io_sChannel& entry) {
  drop_link(entry.ChanDlid);
  drop_link(entry.SigDlid);
  entry = {};
}

}  // namespace orv::io
