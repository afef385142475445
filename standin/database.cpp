#include "standin/database.h"

#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "base/str.h"
#include "base/text.h"
#include "classes/areas.h"
#include "db/vol.h"
#include "shm/lck.h"
#include "standin/check.h"
#include "standin/class_volumes.h"

namespace standin {
namespace {

constexpr lck_eLock kNamedLocks[] = {lck_eLock_Time, lck_eLock_Str, lck_eLock_RUvi};

/// Roughly what the real-time pool needs for an object beyond its body: its header there, and a signal's area elements.
constexpr orv_tUInt32 kBodyOverhead = 32;

struct LoadedObject {
  gdb_sVolume* volume;
  gdb_sObject* object;
};

/// Whether the class, or a superclass of it, has an attribute of that name.
bool has_attribute(const Classes& classes, const ClassDefinition& definition, std::string_view name) {
  return std::ranges::any_of(definition.attributes, [&](const Attribute& attribute) {
    if (attribute.name == name) return true;
    const ClassDefinition* super =
        (attribute.flags & orv_mAdef_superclass) != 0 ? classes.find(attribute.type) : nullptr;
    return super != nullptr && has_attribute(classes, *super, name);
  });
}

/// The direct links that the start-up of the node makes to an object of the class. The I/O links each agent, rack,
/// card and channel object, and each signal that a channel names; a PLC program may link any other signal; a PLC
/// process links its areas.
orv_tUInt32 links_to(const Classes& classes, const ClassDefinition* definition) {
  if (definition == nullptr) return 0;
  if (definition->cid == orv_eClass_PlcProcess) return orv::kAreas.size();
  const bool is_unit = (definition->flags & kIoKinds) != 0;
  const bool is_signal = has_attribute(classes, *definition, "ValueIndex");
  const bool is_channel =
      has_attribute(classes, *definition, "SigChanCon") || has_attribute(classes, *definition, "AttributeChanCon");
  return is_unit || is_signal || is_channel ? 1 : 0;
}

/// Counts what the node's records will hold: each table then has a bucket for each record that it is to find. The
/// direct links and the subscriptions share a table: a program binds an object that it knows by identity, and reaches
/// another node's objects through a mount.
void count_row(const Classes& classes, const ObjectRow& row, gdb_sInit& sizing) {
  sizing.objects += 1;
  sizing.rtdb_isize += row.initial_body.size() + kBodyOverhead;
  sizing.subClients += links_to(classes, classes.find(row.cid));
  if (row.known_by_identity) sizing.subClients += 1;
  if (row.role == ObjectRow::Role::kAliasClient) sizing.aliasServers += 1;
  if (row.role == ObjectRow::Role::kMountClient) {
    sizing.mountServers += 1;
    sizing.subClients += 1;
  }
}

gdb_sInit sizing_for(const Description& description, const std::vector<Volume*>& volumes) {
  gdb_sInit sizing{.nid = description.nid(), .nod_oid = description.node().oid()};
  sizing.volumes = volumes.size();
  sizing.classes = description.classes.all().size();
  for (const Volume* volume : volumes) {
    for (const ObjectRow& row : volume->objects) count_row(description.classes, row, sizing);
  }
  return sizing;
}

void describe_own_node(const Description& description) {
  co_sPlatform platform;
  co_GetOwnPlatform(&platform);

  gdb_sNode& node = *gdbroot->my_node;
  orv::copy_text(node.name, description.name());
  node.vol_oid = {0, description.nid()};
  node.os = platform.os;
  node.hw = platform.hw;
  co_GetOwnFormat(&node.fm);
  node.netver = net_cVersion;
  node.cclassSupport = 1;
}

net_mGo flags_of(ObjectRow::Role role) {
  switch (role) {
    case ObjectRow::Role::kAliasClient: return net_mGo_isAliasClient;
    case ObjectRow::Role::kMountClient: return net_mGo_isMountClient;
    default: return 0;
  }
}

gdb_sObject* load_object(gdb_sVolume* volume, ObjectRow& row, orv_tTime version) {
  orv_tStatus sts = GDH__SUCCESS;
  gdb_sObject* object = gdb_AddObject(&sts, row.name.c_str(), row.oid, row.cid, row.initial_body.size(), row.parent,
                                      flags_of(row.role), row.server);
  if (object == nullptr || vol_LinkObject(&sts, volume, object, vol_mLink_firstPass) == nullptr) check(sts, row.name);

  object->u.n.time = version;
  object->u.n.flags |= gdb_mNo_isMountClean;
  row.loaded_body = static_cast<std::uint8_t*>(vol_ObjectToAddress(&sts, object));
  std::ranges::copy(row.initial_body, row.loaded_body);
  return object;
}

/// The first pass: every object becomes reachable and gets its body.
void load_volume(Volume& volume, orv_tTime version, std::vector<LoadedObject>& loaded) {
  orv_tStatus sts = GDH__SUCCESS;
  gdb_sVolume* record = gdb_LoadVolume(&sts, volume.vid, volume.name.c_str(), volume.cid, gdbroot->db->nid, version,
                                       gdb_mLoad_native | gdb_mLoad_loaded, &gdbroot->my_node->fm);
  if (record == nullptr) check(sts, volume.name);
  record->l.nr = pool_ItemReference(nullptr, gdbroot->pool, gdbroot->my_node);

  for (ObjectRow& row : volume.objects) {
    loaded.push_back({record, load_object(record, row, version)});
    if (volume.cid == orv_eClass_DynamicVolume)
      record->u.n.next_oid.oix = std::max(record->u.n.next_oid.oix, row.oid.oix);
  }
}

/// The second pass, which needs all bodies filled and all alias servers reachable. Its order is that of the siblings
/// and of the class lists.
void link_objects(const std::vector<LoadedObject>& loaded) {
  for (const auto& [volume, object] : loaded) {
    if ((object->g.flags & net_mGo_isMountClient) != 0 && object->g.soid.vid != 0)
      vol_MountVolume(nullptr, object->g.soid.vid);
  }
  for (const auto& [volume, object] : loaded) vol_LinkObject(nullptr, volume, object, vol_mLink_secondPass);
}

void link_classes(const Classes& classes) {
  orv_tStatus sts = GDH__SUCCESS;
  for (const auto& [cid, definition] : classes.all()) {
    mvol_LinkClass(&sts, orv::shm::search<gdb_sClass>(gdbroot->cid_ht, cid), 0);
    check(sts, definition.name);
  }
  mvol_BuildCatt(&sts);
  check(sts, "mvol_BuildCatt");
}

void load(const Description& description, const std::vector<Volume*>& volumes) {
  const orv::db::ScopeLock lock;
  describe_own_node(description);

  std::vector<LoadedObject> loaded;
  for (Volume* volume : volumes) load_volume(*volume, description.class_version, loaded);
  link_objects(loaded);
  link_classes(description.classes);
}

/// The description's volumes are checked against each other as they are added; the class volumes, which the classes'
/// identities name, only now.
void refuse_class_volume_names(const std::deque<Volume>& class_volumes, Description& description) {
  for (const Volume& volume : description.volumes()) {
    const auto same_name = [&](const Volume& other) { return orv::equal_in_upper_case(other.name, volume.name); };
    if (const auto other = std::ranges::find_if(class_volumes, same_name); other != class_volumes.end())
      throw DescriptionError(volume.name, "its name is that of class volume " + other->name);
  }
}

void remove_database() {
  gdb_UnlinkDb();
  orv_tStatus ignored = 0;
  for (const lck_eLock lock : kNamedLocks) lck_Delete(&ignored, lock);
}

}  // namespace

Database::Database(Description& description) : description_(description), creator_(getpid()) {
  std::deque<Volume> definitions = class_volumes(description.classes);
  std::vector<Volume*> volumes;
  for (Volume& volume : definitions) volumes.push_back(&volume);
  for (Volume& volume : description.volumes()) volumes.push_back(&volume);
  refuse_class_volume_names(definitions, description);

  try {
    orv_tStatus sts = GDH__SUCCESS;
    gdb_sInit sizing = sizing_for(description, volumes);
    gdb_CreateDb(&sts, &sizing);
    check(sts, "gdb_CreateDb");
    for (const lck_eLock lock : kNamedLocks) {
      lck_Create(&sts, lock);
      check(sts, lck_cName[lock]);
    }
    load(description, volumes);
  } catch (...) {
    forget_bodies();
    remove_database();
    throw;
  }
}

Database::~Database() {
  if (getpid() != creator_) return;
  forget_bodies();
  remove_database();
}

void Database::forget_bodies() {
  for (Volume& volume : description_.volumes()) {
    for (ObjectRow& row : volume.objects) row.loaded_body = nullptr;
  }
}

}  // namespace standin
