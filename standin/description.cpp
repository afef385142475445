/*
 * Builds a node in memory and checks it piece by piece, until Database loads the rows. The
 * constructor defines the standard classes and makes the root and system volumes; after that,
 * objects, aliases and mounts all pass through place, which finds volume and parent, gives an
 * identity and enters the name. Volumes, parents and the servers of aliases have to be described
 * before what refers to them. The name, identity and channel tables refuse duplicates. A broken
 * rule throws a DescriptionError, and a loaded node takes no more volumes or objects.
 */
#include "standin/description.h"

#include <algorithm>
#include <optional>

#include "base/cdh.h"
#include "base/name_parser.h"
#include "base/str.h"
#include "base/text.h"
#include "io/signal_kinds.h"

namespace standin {
namespace {

// Indexes are handed out from 1001 on, which leaves 1 to 1000 for objects that ask for a fixed
// one, as the constructor does with index 1.
constexpr orv_tOix kLastReservedIndex = 1000;

/// A node's system volume has the node's identity with this in its top but one byte.
constexpr orv_tVid kSystemVolumeMark = 0x00FE0000;

// Widened before the shift, so that the volume identity is not lost: volume 2 with index 5 gives
// 0x0000000200000005.
std::uint64_t key_of(orv_tOid oid) { return std::uint64_t{oid.vid} << 32 | oid.oix; }

/// The channel classes that a signal of class `cid`, or of a subclass of its, connects to. None for a class of no kind
/// with channels, and for a block signal, whose class is a subclass of its kind's.
std::optional<orv::io::ChannelClasses> channels_of(const Classes& classes, orv_tCid cid) {
  using namespace orv::io;
  // The signal's own class is compared first, and its superclass only if no kind names it, so the
  // nearest class that a kind knows decides.
  for (const SignalKind* kind : {&kDiKind, &kDoKind, &kAiKind, &kAoKind, &kCoKind, &kIiKind, &kIoKind}) {
    if (kind->signals.cid == cid) return kind->signals.channels;
    if (kind->more_signals && kind->more_signals->cid == cid) return kind->more_signals->channels;
  }

  const ClassDefinition* definition = classes.find(cid);
  if (definition == nullptr) return std::nullopt;
  const auto super = std::ranges::find_if(
      definition->attributes, [](const Attribute& attribute) { return (attribute.flags & orv_mAdef_superclass) != 0; });
  // Climbs one superclass per call. It ends without a result at a class that has no definition or
  // no superclass attribute.
  return super != definition->attributes.end() ? channels_of(classes, super->type) : std::nullopt;
}

}  // namespace

// The first row of a volume is the volume object itself, with no parent and a zeroed body. The
// body reads this->name because the parameter has been moved from by then.
Volume::Volume(std::string name, orv_tVid vid, orv_tCid cid) : name(std::move(name)), vid(vid), cid(cid) {
  objects.push_back({this->name, oid(), cid, orv_cNOid, std::vector<std::uint8_t>(sizeof(orv_uVolume))});
}

// The order matters: adding an object looks up its class, so the classes come first, and the root
// volume has to be the first volume, since volume_of takes that one for a name without a volume.
// With nid 0x00010203 the system volume gets 0x00FF0203.
Description::Description(orv_tNid nid, std::string name) {
  define_standard_classes(classes);
  add_any_volume(std::move(name), nid, orv_eClass_RootVolume);
  add_any_volume(this->name() + "System", nid ^ kSystemVolumeMark, orv_eClass_SystemVolume);

  add_mount("orvNode", add<orv_sNodeHier>(this->name() + "System:orvNode", {.oix = 1}).oid());
  node_ = add<orv_sNode>("Node");
  // The same version that the database gives to the volumes and objects it loads.
  node_->CurrentVersion = class_version;
  add<orv_sSecurity>("Node-Security");
}

void Description::add_volume(std::string name, orv_tVid vid, orv_tCid cid) {
  // The node has its one root volume and its one system volume already, and the classes make the class volumes.
  if (cid != orv_eClass_SubVolume && cid != orv_eClass_SharedVolume && cid != orv_eClass_DynamicVolume)
    throw DescriptionError(name, "a volume of a node's own is a SubVolume, a SharedVolume or a DynamicVolume");
  add_any_volume(std::move(name), vid, cid);
}

void Description::add_any_volume(std::string name, orv_tVid vid, orv_tCid cid) {
  if (is_loaded()) throw DescriptionError(name, "the node is loaded already, and would not hold it");
  if (!is_valid_segment(name)) throw DescriptionError(name, "not a valid volume name");
  // Only the low 24 bits may be set: 0x01000001 >> 24 is 1, which is refused.
  if (vid == 0 || vid >> 24 != 0 || cdh_IsClassVolume(vid)) throw DescriptionError(name, "not a valid volume identity");
  for (const Volume& other : volumes_) {
    if (other.vid == vid || orv::equal_in_upper_case(other.name, name))
      throw DescriptionError(name, "its name or identity is that of volume " + other.name);
  }
  volumes_.emplace_back(std::move(name), vid, cid).last_index = kLastReservedIndex;
}

orv_tOid Description::add_alias(std::string_view name, orv_tOid server) {
  // The two searches below are dereferenced without a test; this check guarantees that both find
  // something.
  if (!identities_.contains(key_of(server))) throw DescriptionError(name, "the object it stands for is not described");

  const auto volume = std::ranges::find(volumes_, server.vid, &Volume::vid);
  const orv_tCid cid = std::ranges::find(volume->objects, server, &ObjectRow::oid)->cid;
  // Uses place and not add_row, so the row has the server's class but an empty body: the data
  // stays with the server.
  ObjectRow& row = place(name, 0, cid);
  row.role = ObjectRow::Role::kAliasClient;
  row.server = server;
  return row.oid;
}

// Unlike add_alias, this does not require that the server is described, so an object outside this
// description can be mounted. The identity goes both into the body and into the row, from which
// the loader takes it.
orv_tOid Description::add_mount(std::string_view name, orv_tOid server) {
  ObjectRow& row = add_row(name, classes.find(orv_eClass_MountObject), {});
  row.role = ObjectRow::Role::kMountClient;
  row.server = Object<orv_sMountObject>(row)->Object = server;
  return row.oid;
}

orv_tOid Description::add_dynamic_mount(std::string_view name, std::string_view server) {
  // Cut short, it would name another object.
  if (server.size() >= sizeof orv_s_MountDynObject::Object)
    throw DescriptionError(name, "the name that it mounts is longer than a name can be");

  // The row's server is not set here, because the target is known only by the name in the body.
  ObjectRow& row = add_row(name, classes.find(orv_eClass_MountDynObject), {});
  row.role = ObjectRow::Role::kMountClient;
  orv::copy_text(Object<orv_s_MountDynObject>(row)->Object, server);
  return row.oid;
}

// Records a connection after checking that the classes fit and that neither end is in use. The
// keys hold an offset besides the identity, so parts of one object count separately: channels at
// offsets 0 and 64 of the same card can have different signals.
void Description::claim_channel(const ObjectRow& signal, const orv_sAttrRef& signal_part, orv_tCid signal_class,
                                const ObjectRow& channel, const orv_sAttrRef& channel_part, orv_tCid channel_class) {
  const std::optional<orv::io::ChannelClasses> allowed = channels_of(classes, signal_class);
  // Without known channel classes for the signal, or with a channel class of 0, the classes are
  // not compared, but the checks for double use below still apply.
  if (allowed && channel_class != 0 && std::ranges::count(*allowed, channel_class) == 0) {
    const auto name_of = [&](orv_tCid cid) { return classes.find(cid)->name; };
    std::string wanted = name_of(allowed->front());
    // A last entry of 0 means that there is no second class to name.
    if (allowed->back() != 0) wanted += " or " + name_of(allowed->back());
    throw DescriptionError(signal.path, "signals of class " + name_of(signal_class) + " connect to channels of class " +
                                            wanted + ", not " + name_of(channel_class));
  }

  const std::pair signal_key{key_of(signal_part.Objid), signal_part.Offset};
  if (const auto had = signal_channels_.find(signal_key); had != signal_channels_.end())
    throw DescriptionError(signal.path, "it is connected to " + had->second->path + " already");

  // try_emplace leaves an existing owner in place, so a refused channel changes neither table.
  // Both tables keep addresses of rows, which therefore must not move.
  const auto [owner, is_new] = channel_owners_.try_emplace({key_of(channel_part.Objid), channel_part.Offset}, &signal);
  if (!is_new) throw DescriptionError(signal.path, "its channel is connected to " + owner->second->path + " already");
  signal_channels_.emplace(signal_key, &channel);
}

// Gives the row the class's initial body, enlarged if needed but never cut. With a class body of
// 40 bytes, a requested size of 100 and a record of 48, it becomes 100 bytes, the last 60 of them
// zero.
ObjectRow& Description::add_row(std::string_view name, const ClassDefinition* definition, const ObjectOptions& options,
                                std::size_t record) {
  if (definition == nullptr) throw DescriptionError(name, "its class has no definition");
  ObjectRow& row = place(name, options.oix, definition->cid);
  row.initial_body = definition->initial_body;
  // What is written through the record stays within the body.
  row.initial_body.resize(std::max({options.size, row.initial_body.size(), record}));
  return row;
}

/// Makes a row with a name, a class, a parent and an identity.
ObjectRow& Description::place(std::string_view name, orv_tOix oix, orv_tCid cid) {
  if (is_loaded()) throw DescriptionError(name, "the node is loaded already, and would not hold it");
  Volume& volume = volume_of(name);
  // Without a colon, find gives npos, and adding 1 wraps to 0, so the whole name is the path. The
  // next line does the same with the hyphen: "VolA:Plant-Pump" gives the path "Plant-Pump" and the
  // segment "Pump".
  const std::string_view path = name.substr(name.find(':') + 1);
  const std::string segment(path.substr(path.rfind('-') + 1));
  // Checking the last segment is enough, as the ones before it were checked when the parent was
  // placed.
  if (!is_valid_segment(segment)) throw DescriptionError(name, "not a valid object name");
  // The database would hold it, but no name would find it, not even its own.
  if (std::ranges::count(path, '-') >= orv::kMaxObjectSegments)
    throw DescriptionError(name, "a name has " + std::to_string(orv::kMaxObjectSegments) +
                                     " segments at most, and no name would reach it");
  // A name in the root volume needs no volume in front.
  const std::size_t shortest_name = &volume == &volumes_.front() ? path.size() : volume.name.size() + 1 + path.size();
  if (shortest_name > orv::kMaxNameLength)
    throw DescriptionError(
        name, "a name has " + std::to_string(orv::kMaxNameLength) + " characters at most, and no name would reach it");

  // Built from the volume found and not from the name as given, so "Plant", "plant" and the same
  // path with the root volume in front are one name.
  std::string key = in_upper_case(volume.name + ":" + std::string(path));
  if (by_name_.contains(key)) throw DescriptionError(name, "the name is taken");

  const ObjectRow* parent = nullptr;
  if (segment.size() < path.size()) {
    // Cuts the last segment off the key: "VOLA:PLANT-PUMP" looks for "VOLA:PLANT". A path of one
    // segment skips this, and its parent is the volume.
    const auto found = by_name_.find(key.substr(0, key.rfind('-')));
    if (found == by_name_.end()) throw DescriptionError(name, "its parent is not described");
    if (found->second->role != ObjectRow::Role::kPlain) throw DescriptionError(name, "its parent is an alias or mount");
    parent = found->second;
  }
  // A thread minds only the CycleSup objects below it: one elsewhere would watch nothing, and nothing would say so.
  if (cid == orv_eClass_CycleSup && (parent == nullptr || parent->cid != orv_eClass_PlcThread))
    throw DescriptionError(name, "a CycleSup supervises the PlcThread that it lies below, and its parent is not one");

  // The identity is taken only after all other checks, so a refused name uses up no index.
  volume.objects.push_back({.name = segment,
                            .oid = take_identity(name, volume, oix),
                            .cid = cid,
                            .parent = parent != nullptr ? parent->oid : volume.oid(),
                            .known_by_identity = oix != 0,
                            .path = std::string(name)});
  // The table keeps the row's address, so rows must stay where they are when more are added.
  return *(by_name_[std::move(key)] = &volume.objects.back());
}

Volume& Description::volume_of(std::string_view name) {
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) return volumes_.front();

  const std::string_view wanted = name.substr(0, colon);
  const auto found = std::ranges::find_if(
      volumes_, [&](const Volume& volume) { return orv::equal_in_upper_case(volume.name, wanted); });
  if (found == volumes_.end()) throw DescriptionError(name, "its volume is not described");
  return *found;
}

// A wanted index of 0 asks for the next free one. If 1001 was given out on request, the search
// from 1000 passes over it and takes 1002.
orv_tOid Description::take_identity(std::string_view name, Volume& volume, orv_tOix wanted) {
  orv_tOid oid{wanted, volume.vid};
  while (wanted == 0 && (oid.oix == 0 || identities_.contains(key_of(oid)))) oid.oix = ++volume.last_index;
  // Only a wanted index can fail here, since the loop stops at one that is free.
  if (!identities_.insert(key_of(oid)).second) throw DescriptionError(name, "its object index is taken");
  return oid;
}

}  // namespace standin
