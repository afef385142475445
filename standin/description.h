// What a node is to hold, said in a few lines of C++:
//
//     standin::Description plant;
//     plant.add<orv_sPlantHier>("Tank");
//     auto level = plant.add<orv_sClass_Ai>("Tank-Level");
//     level->InitialValue = 50;
//     plant.connect(level, plant.add<orv_sClass_ChanAi>("Node-Rack-Card-Ch0"));
//
// Whatever is wrong with a line is thrown at once, as a `DescriptionError`.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "classes/channels.h"
#include "classes/supervision.h"
#include "standin/class_definition.h"

namespace standin {

/// An object as it is to be loaded.
struct ObjectRow {
  enum class Role { kPlain, kAliasClient, kMountClient };

  std::string name;  ///< Its own segment.
  orv_tOid oid;
  orv_tCid cid;
  orv_tOid parent;
  std::vector<std::uint8_t> initial_body;
  Role role = Role::kPlain;
  orv_tOid server{};                    ///< What a client stands for.
  bool known_by_identity = false;       ///< Its index was chosen, as that of an object that a program binds.
  std::uint8_t* loaded_body = nullptr;  ///< In the database, once a `Node` has loaded the object.
  std::string path;                     ///< As it was described, such as "Tank-Level".

  std::uint8_t* body() { return loaded_body != nullptr ? loaded_body : initial_body.data(); }
};

struct Volume {
  std::string name;
  orv_tVid vid;
  orv_tCid cid;
  std::deque<ObjectRow> objects;  ///< The volume object first, and every parent before its children.
  orv_tOix last_index = 0;        ///< The last one that the description chose.

  Volume(std::string name, orv_tVid vid, orv_tCid cid);

  orv_tOid oid() const { return {0, vid}; }
};

/// A described object, or an object embedded in one. It leads to the body in the description until a `Node` has loaded
/// that, and to the body in the database from then on. Valid as long as the description.
template <class Body>
class Object {
 public:
  Object() = default;
  explicit Object(ObjectRow& row) : row_(&row), aref_{.Objid = row.oid, .Flags = orv_mAttrRef_Object} {}

  Body* operator->() const { return reinterpret_cast<Body*>(row_->body() + aref_.Offset); }
  Body& operator*() const { return *operator->(); }

  orv_tOid oid() const { return aref_.Objid; }
  const orv_sAttrRef& aref() const { return aref_; }

  /// The object or attribute that is `member` of this one's body: `card.part(card->Channels[3])`.
  template <class Part>
  Object<Part> part(const Part& member) const {
    const auto address = reinterpret_cast<std::uintptr_t>(&member);
    const auto body = reinterpret_cast<std::uintptr_t>(row_->body());
    if (address < body || address - body + sizeof(Part) > row_->initial_body.size())
      throw DescriptionError(row_->path, "the part lies outside the object's body");

    Object<Part> part(*row_);
    part.aref_.Offset = address - body;
    part.aref_.Size = sizeof(Part);
    part.aref_.Flags = kTypeOf<std::remove_all_extents_t<Part>> == 0 ? orv_mAttrRef_ObjectAttr : 0;
    return part;
  }

 private:
  template <class>
  friend class Object;
  friend class Description;

  ObjectRow* row_ = nullptr;
  orv_sAttrRef aref_{};
};

/// What is otherwise chosen for an object.
struct ObjectOptions {
  orv_tOix oix = 0;      ///< For an object that a program knows by identity. The chosen ones lie above 1000.
  orv_tCid cid = 0;      ///< For a record that several classes share. The body is made as large as the record.
  std::size_t size = 0;  ///< For a body larger than its class's.
};

/// It starts with the standard classes, a system volume, and a root volume that holds "orvNode" (the mount of the
/// system volume's object of that name), "Node" and "Node-Security". An IOHandler is made at start-up unless one is
/// described.
class Description {
 public:
  static constexpr orv_tNid kDefaultNode = 0x00010102;

  /// `name` is that of the node and of its root volume.
  explicit Description(orv_tNid nid = kDefaultNode, std::string name = "Plant");

  /// Adds an object by its path, in the root volume unless the name begins with another and ":".
  template <class Body>
  Object<Body> add(std::string_view name, ObjectOptions options = {}) {
    return Object<Body>(add_row(name, options.cid != 0 ? classes.find(options.cid) : classes.find(typeid(Body)),
                                options, sizeof(Body)));
  }

  orv_tOid add_alias(std::string_view name, orv_tOid server);
  /// `server` may lie in a volume of another node.
  orv_tOid add_mount(std::string_view name, orv_tOid server);
  orv_tOid add_dynamic_mount(std::string_view name, std::string_view server);

  /// `cid` is the class of the volume object: `orv_eClass_SubVolume`, `orv_eClass_SharedVolume` or
  /// `orv_eClass_DynamicVolume`.
  void add_volume(std::string name, orv_tVid vid, orv_tCid cid);

  /// A signal names its channel, and the start-up points the channel back; a blob channel names its attribute. What
  /// the start-up would only log is thrown: a channel that another signal names, and one of a class that the signal's
  /// kind does not take. So is a second channel for a signal, which would take the place of the first.
  template <class Signal, class Channel>
  void connect(const Object<Signal>& signal, const Object<Channel>& channel) {
    if (is_loaded()) throw DescriptionError(signal.row_->path, "the node is loaded already, and would not hold it");
    if constexpr (requires { channel->AttributeChanCon; }) {
      channel->AttributeChanCon = signal.aref();
    } else {
      claim_channel(*signal.row_, signal.aref(), class_of(signal), *channel.row_, channel.aref(), class_of(channel));
      if constexpr (requires { signal->SigChanCon; }) {
        signal->SigChanCon = channel.aref();
      } else {
        signal->Super.SigChanCon = channel.aref();
      }
    }
  }

  orv_tNid nid() const { return volumes_.front().vid; }
  const std::string& name() const { return volumes_.front().name; }
  Object<orv_sNode> node() const { return node_; }

  /// The root volume first.
  std::deque<Volume>& volumes() { return volumes_; }

  /// While a `Node` holds what is described. Nothing can be added then.
  bool is_loaded() const { return !volumes_.empty() && volumes_.front().objects.front().loaded_body != nullptr; }

  Classes classes;
  orv_tTime class_version{1'700'000'000, 0};  ///< Nodes that agree on it take each other's classes for their own.

 private:
  /// Of the object, or of the part by its record; 0 for a part whose record no class stands for.
  template <class Body>
  orv_tCid class_of(const Object<Body>& object) const {
    if (object.aref().Flags == orv_mAttrRef_Object) return object.row_->cid;
    const ClassDefinition* definition = classes.find(typeid(Body));
    return definition != nullptr ? definition->cid : 0;
  }

  void claim_channel(const ObjectRow& signal, const orv_sAttrRef& signal_part, orv_tCid signal_class,
                     const ObjectRow& channel, const orv_sAttrRef& channel_part, orv_tCid channel_class);
  /// `record` is the size of what the caller writes into the body, which is made at least that large.
  ObjectRow& add_row(std::string_view name, const ClassDefinition* definition, const ObjectOptions& options,
                     std::size_t record = 0);
  void add_any_volume(std::string name, orv_tVid vid, orv_tCid cid);
  ObjectRow& place(std::string_view name, orv_tOix oix, orv_tCid cid);
  Volume& volume_of(std::string_view name);
  orv_tOid take_identity(std::string_view name, Volume& volume, orv_tOix wanted);

  std::deque<Volume> volumes_;
  std::unordered_map<std::string, ObjectRow*> by_name_;  ///< By full name in upper case.
  std::unordered_set<std::uint64_t> identities_;
  std::map<std::pair<std::uint64_t, orv_tUInt32>, const ObjectRow*> channel_owners_;   ///< By object and offset.
  std::map<std::pair<std::uint64_t, orv_tUInt32>, const ObjectRow*> signal_channels_;  ///< The reverse: by signal.
  Object<orv_sNode> node_;
};

}  // namespace standin
