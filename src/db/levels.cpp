// Alarm and block levels, and their maxima over each branch of the tree.
//
// Every change takes a stamp, and reaches an object only if that bears an older one. That ends the cycles which mounts
// and aliases can form.
#include <algorithm>

#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

constexpr Module kModule{"rt_vol"};

constexpr orv_tStatus kDone = 1;

orv_tUInt32 new_stamp() { return ++gdbroot->db->al_idx; }

/// What an object contributed to its parent's maximum, and what it contributes now.
struct Change {
  orv_tUInt32 from;
  orv_tUInt32 to;
};

/// Which maximum a change counts towards: that of the native descendants, or that of what is mounted beneath.
enum class Path { kNative, kMounted };

/// The operations on one kind of level, which differ from the other kind's only in their fields.
class Level {
 public:
  constexpr Level(orv_tUInt32 net_sAlarm::*own, orv_tUInt32 net_sAlarm::*mounted, orv_tUInt32 gdb_sRalarm::*native)
      : own_(own), mounted_(mounted), native_(native) {}

  void set(orv_tStatus* sts, gdb_sObject& object, orv_tUInt32 level) const {
    if (!(object.l.flags & gdb_mLo_isOwned)) return report(sts, GDH__NOTOWNED);
    if (own(object) == level) return;

    const orv_tUInt32 before = native_branch(object);
    own(object) = level;
    object.l.al.idx = new_stamp();
    object.u.n.ral.idx = object.l.al.idx;
    const Change change{before, native_branch(object)};

    if (object.l.flags & gdb_mLo_isMountServer) {
      const gdb_sMountServer* server = mount_server_by_id(sts, object.g.oid);
      if (server == nullptr) return;

      for (gdb_sObject* client : clients_of(*server)) {
        own(*client) = level;
        native_max(*client) = mounted_max(object);
        client->l.al.idx = object.l.al.idx;
        propagate(*client, Path::kMounted, change, true);
      }
    }

    if (object.g.flags & net_mGo_isAliasServer) update_alias_clients(sts, object, Path::kNative, change);

    propagate(object, Path::kNative, change, true);
    if (change.from != change.to) report(sts, kDone);
  }

  void propagate(const gdb_sObject& child, Path path, Change change, bool to_aliases) const {
    if (is_volume_object(child) || change.from == change.to) return;

    gdb_sObject* parent = parent_of(child);
    if (parent == nullptr || parent->l.al.idx >= child.l.al.idx) return;

    const Change onward = update_maximum(*parent, path, change);
    parent->l.al.idx = child.l.al.idx;

    if (parent->l.flags & gdb_mLo_isMountServer) {
      const gdb_sMountServer* server = mount_server_by_id(nullptr, parent->g.oid);
      if (server == nullptr) return;
      update_mount_clients(*server, *parent);
    }

    if (to_aliases && (parent->g.flags & net_mGo_isAliasServer) && (parent->l.flags & gdb_mLo_isOwned))
      update_alias_clients(nullptr, *parent, path, onward);

    propagate(*parent, path, onward, to_aliases);
  }

  /// Takes over what the owner of a mount server reported. False if the server has no record.
  bool adopt_report(gdb_sObject& object, const net_sAlarm& reported) const {
    const orv_tUInt32 before = mounted_branch(object);
    object.l.al.idx = new_stamp();
    own(object) = reported.*own_;
    mounted_max(object) = reported.*mounted_;

    const gdb_sMountServer* server = mount_server_by_id(nullptr, object.g.oid);
    if (server == nullptr) return false;

    for (gdb_sObject* client : clients_of(*server)) {
      own(*client) = own(object);
      mounted_max(*client) = mounted_max(object);
      client->l.al.idx = object.l.al.idx;
      propagate(*client, Path::kMounted, {before, mounted_branch(object)}, true);
    }
    return true;
  }

 private:
  orv_tUInt32& own(gdb_sObject& object) const { return object.l.al.*own_; }
  orv_tUInt32& mounted_max(gdb_sObject& object) const { return object.l.al.*mounted_; }
  orv_tUInt32& native_max(gdb_sObject& object) const { return object.u.n.ral.*native_; }

  // The highest level of a branch, its top included.
  orv_tUInt32 native_branch(gdb_sObject& object) const { return std::max(own(object), native_max(object)); }
  orv_tUInt32 mounted_branch(gdb_sObject& object) const { return std::max(own(object), mounted_max(object)); }

  orv_tUInt32 contribution(gdb_sObject& object, Path path) const {
    return path == Path::kMounted ? mounted_max(object) : native_branch(object);
  }

  orv_tUInt32 highest_child(const gdb_sObject& parent, Path path) const {
    orv_tUInt32 highest = 0;
    for (gdb_sObject* child : children_of(parent)) {
      if (!(child->g.flags & net_mGo_isMountClient))
        highest = std::max(highest, contribution(*child, path));
      else if (path == Path::kMounted)
        highest = std::max(highest, mounted_branch(*child));
    }
    return highest;
  }

  /// Takes a child's change into the parent's maximum, and gives the change in what the parent contributes.
  Change update_maximum(gdb_sObject& parent, Path path, Change change) const {
    const orv_tUInt32 before = contribution(parent, path);

    orv_tUInt32& maximum = path == Path::kMounted ? mounted_max(parent) : native_max(parent);
    maximum = change.from < change.to ? std::max(maximum, change.to) : highest_child(parent, path);
    return {before, contribution(parent, path)};
  }

  void update_mount_clients(const gdb_sMountServer& server, gdb_sObject& object) const {
    for (gdb_sObject* client : clients_of(server)) {
      const orv_tUInt32 before = mounted_branch(*client);
      mounted_max(*client) = native_max(object);
      client->l.al.idx = object.l.al.idx;
      propagate(*client, Path::kMounted, {before, mounted_branch(*client)}, true);
    }
  }

  void update_alias_clients(orv_tStatus* sts, gdb_sObject& object, Path path, Change change) const {
    const gdb_sAliasServer* server = alias_server_by_id(sts, object.g.oid);
    kModule.require(server != nullptr, "asp != NULL");

    for (gdb_sObject* client : clients_of(*server)) {
      kModule.require((client->g.flags & net_mGo_isAliasClient) && (client->u.n.flags & gdb_mNo_inAliasClientList),
                      "aop->g.flags.b.isAliasClient && aop->u.n.flags.b.inAliasClientList");
      own(*client) = own(object);
      mounted_max(*client) = mounted_max(object);
      native_max(*client) = native_max(object);
      client->l.al.idx = object.l.al.idx;
      propagate(*client, path, change, true);
    }

    // The clients' ancestors now bear the old stamp, and some of them may be the object's own.
    object.l.al.idx = new_stamp();
  }

  orv_tUInt32 net_sAlarm::*own_;
  orv_tUInt32 net_sAlarm::*mounted_;
  orv_tUInt32 gdb_sRalarm::*native_;
};

constexpr Level kAlarm{&net_sAlarm::a, &net_sAlarm::maxa, &gdb_sRalarm::maxa};
constexpr Level kBlock{&net_sAlarm::b, &net_sAlarm::maxb, &gdb_sRalarm::maxb};

}  // namespace

void vol_SetAlarmLevel(orv_tStatus* sts, gdb_sObject* op, orv_tUInt32 a) { kAlarm.set(sts, *op, a); }

void vol_SetBlockLevel(orv_tStatus* sts, gdb_sObject* op, orv_tUInt32 b) { kBlock.set(sts, *op, b); }

void vol_PropagateAlarmLevel(orv_tStatus* status, gdb_sObject* op, orv_tBoolean l_maxa, orv_tUInt32 old_maxa,
                             orv_tUInt32 new_maxa, orv_tBoolean propagate_alias) {
  report(status, kDone);
  kAlarm.propagate(*op, l_maxa ? Path::kMounted : Path::kNative, {old_maxa, new_maxa}, propagate_alias);
}

void vol_PropagateBlockLevel(orv_tStatus* status, gdb_sObject* op, orv_tBoolean l_maxb, orv_tUInt32 old_maxb,
                             orv_tUInt32 new_maxb, orv_tBoolean propagate_alias) {
  report(status, kDone);
  kBlock.propagate(*op, l_maxb ? Path::kMounted : Path::kNative, {old_maxb, new_maxb}, propagate_alias);
}

void vol_UpdateAlarm(orv_tStatus* status, gdb_sObject* op, net_sAlarm al) {
  require_lock(kModule);
  report(status, kDone);

  if (!(op->l.flags & gdb_mLo_isMountServer))
    op->l.al = al;
  else if (kAlarm.adopt_report(*op, al))
    kBlock.adopt_report(*op, al);
}
