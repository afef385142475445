// Fetching a class that this node lacks, and making its definition objects here.
#include <algorithm>

#include "base/bugcheck.h"
#include "base/bytes.h"
#include "base/out_of_memory.h"
#include "base/status.h"
#include "base/time.h"
#include "classes/identities.h"
#include "remote/attribute_pages.h"
#include "remote/class_definition.h"
#include "remote/cmvolc.h"
#include "remote/received_names.h"
#include "remote/request.h"

using namespace orv;
using namespace orv::remote;

namespace {

constexpr Module kModule{"rt_cmvolc"};

// Brings the names that came from the other node into the form this node keeps, before anything is
// linked by them. It works in place on the finished definition, so it has to run after the last
// page is in.
void clean_names(ClassDefinition& definition) {
  definition.head.co.f = received_family(definition.head.co.f);
  definition.head.bo.f = received_family(definition.head.bo.f);
  copy_text(definition.head.bb.StructName, text_of(definition.head.bb.StructName));
  for (auto& [header, parameter] : definition.attributes) {
    header.f = received_family(header.f);
    copy_text(parameter.Info.PgmName, text_of(parameter.Info.PgmName));
  }
}

// Asks for the definition page by page, each request naming the first attribute still wanted. The
// database lock is released until the function returns, so a caller must look up again any record
// it needs afterwards. On failure `definition` may be partly filled and is of no use.
orv_tStatus fetch_definition(orv_tNid nid, ClassDefinition& definition) {
  const db::Unlocked unlocked;

  AttributePages<net_sGattribute> pages;
  while (!pages.is_complete()) {
    orv_tStatus sts;
    Request<net_sGetGclass> request(sts, net_eMsg_getGclass);
    if (!request) return sts;
    *request = {.ver = net_cVersion, .cid = definition.cid, .aidx = pages.next()};

    const auto page =
        request.send<net_sGetGclassR>(sts, {net_cProcHandler, nid}, net_eMsg_getGclassR, qdb_mGet_multipleGet);
    if (failed(sts)) return sts;

    // The volume name and the class's head are taken from the page that starts at attribute 0.
    // This is tested before `add`, which moves `next()` on.
    if (pages.next() == 0) {
      definition.volume_name = received_name(page->vname);
      definition.head = page->gclass;
    }
    if (!pages.add(*page, page->gclass.acount)) return NET__XDRFAILED;
  }

  definition.attributes = pages.attributes();
  clean_names(definition);
  return GDH__SUCCESS;
}

/// Makes and links one object of a class volume. Its body is never smaller than `body`.
gdb_sObject* createObject(orv_tStatus& sts, gdb_sVolume& volume, const net_sGobject& header, orv_tTime time,
                          dbs_mFlags flags, ByteView body, orv_tOid parent) {
  // The body is copied whole further down, so the object must have room for it even if the header
  // names a smaller size. The headers made in `createVolume` leave `size` at 0, and their objects
  // get exactly the size of their bodies.
  const orv_tUInt32 size = std::max<std::size_t>(header.size, body.size());
  gdb_sObject* object = gdb_AddObject(&sts, header.f.name.orig, header.oid, header.cid, size, parent, 0, orv_cNOid);
  // The object is linked in two passes: the first before its time, flags and body are set, the
  // second when they are in place.
  if (object == nullptr || vol_LinkObject(&sts, &volume, object, vol_mLink_firstPass) == nullptr) return nullptr;

  object->u.n.flags |= gdb_mNo_isMountClean;
  object->u.n.time = time;
  object->u.n.lflags = flags;
  std::ranges::copy(body, db::body_at<std::uint8_t>(object->u.n.body));
  return vol_LinkObject(&sts, &volume, object, vol_mLink_secondPass);
}

// Makes a class volume owned by this node, with the two objects that classes hang from: the volume
// object, and below it the class hierarchy, which `create_class` uses as parent. Once the volume
// has been added, failing to load it is a bugcheck, not a status.
gdb_sVolume* createVolume(orv_tStatus& sts, const cdh_sObjName& name, orv_tVid vid) {
  if (gdb_AddVolume(&sts, vid, gdb_mAdd_onlyNew) == nullptr) return nullptr;

  orv_sClassVolume body{.Description = "Created Dynamically"};
  time_GetTime(&body.RtCreTime);
  gdb_sVolume* volume = gdb_LoadVolume(&sts, vid, name.orig, orv_eClass_ClassVolume, gdbroot->db->nid, body.RtCreTime,
                                       gdb_mLoad_native | gdb_mLoad_loaded, &gdbroot->my_node->fm);
  if (volume == nullptr) kModule.bugcheck(sts, "createVolume, gdb_LoadVolume failed");

  const net_sGobject top{.oid = {orv_cNOix, vid}, .cid = orv_eClass_ClassVolume, .f = {name}};
  net_sGobject hierarchy{.oid = {kClassHierarchy, vid}, .cid = orv_eClass_ClassHier};
  cdh_ObjName(&hierarchy.f.name, "Class");

  // The volume object comes first because it is the parent of the hierarchy object; if it cannot
  // be made, the second is not tried.
  const bool created = createObject(sts, *volume, top, body.RtCreTime, 0, bytes_of(body), orv_cNOid) != nullptr &&
                       createObject(sts, *volume, hierarchy, body.RtCreTime, 0, {}, top.oid) != nullptr;
  return created ? volume : nullptr;
}

// Works from parent to child: the class, its body, then the body's attributes. Only a failure at
// the class object itself is returned as a status. Any later one is a bugcheck, so no caller goes
// on with a class that lacks some of its parts.
orv_tStatus create_class(gdb_sVolume& volume, const ClassDefinition& definition) {
  const net_sGclass& head = definition.head;
  const orv_tTime time = net_NetTimeToTime(&head.time);
  const orv_sClassDef class_body{static_cast<orv_tUInt32>(head.cb.Editor), static_cast<orv_tUInt32>(head.cb.Method),
                                 head.cb.Flags, head.cb.NumOfObjBodies};

  orv_tStatus sts = GDH__SUCCESS;
  const orv_tOid hierarchy{kClassHierarchy, volume.g.vid};
  if (createObject(sts, volume, head.co, time, head.dbsFlags, bytes_of(class_body), hierarchy) == nullptr) return sts;

  if (createObject(sts, volume, head.bo, time, 0, bytes_of(head.bb), head.co.oid) == nullptr)
    kModule.bugcheck(sts, "cmvolc_GetNonExistingClass, load sys body failed");

  for (const auto& [header, parameter] : definition.attributes) {
    if (createObject(sts, volume, header, time, 0, bytes_of(parameter), head.bo.oid) == nullptr)
      kModule.bugcheck(sts, "cmvolc_GetNonExistingClass, load attribute failed");
  }

  // Nothing here makes the class record directly. It is expected to exist once the objects are
  // linked, and `mvol_LinkClass` must come last because it needs them all.
  gdb_sClass* created = db::class_by_id(nullptr, definition.cid);
  if (created == nullptr) kModule.bugcheck(GDH__WEIRD, "cmvolc_GetNonExistingClass, can't find created class");
  if (mvol_LinkClass(&sts, created, 0) == nullptr)
    kModule.bugcheck(GDH__WEIRD, "cmvolc_GetNonExistingClass, couldn't link class");
  return GDH__SUCCESS;
}

// Fetches, checks and then builds the class. `owner` is read only before the exchange, as the lock
// is released during it. `GDH__SUCCESS` means that the class is here, whoever made it.
orv_tStatus fetch_class(const gdb_sNode& owner, orv_tCid cid) {
  if (!owner.cclassSupport) return GDH__NOCCLASSSUP;

  ClassDefinition definition{cid};
  orv_tStatus sts = fetch_definition(owner.nid, definition);
  if (failed(sts)) return sts;

  // Another process may have been quicker.
  if (db::class_by_id(nullptr, cid) != nullptr) return GDH__SUCCESS;

  // Nothing has been made in the database yet, so a definition that is refused here leaves no
  // trace.
  sts = check_definition(definition);
  if (failed(sts)) return sts;

  gdb_sVolume* volume = db::volume_by_id(nullptr, class_volume(cid));
  // Classes of one volume share it, so the name received with the definition counts only when the
  // volume is not here yet.
  if (volume == nullptr) volume = createVolume(sts, definition.volume_name, class_volume(cid));
  return volume != nullptr ? create_class(*volume, definition) : sts;
}

}  // namespace

// `op` serves only to find the node to ask: the owner of its volume. It must be a cached object,
// and `sts` must not be null, since it is written in every case. The lock is held on entry and on
// return, but not throughout, so the caller's record pointers may be out of date afterwards.
void cmvolc_GetNonExistingClass(orv_tStatus* sts, gdb_sObject* op, orv_tCid cid) {
  db::require_lock(kModule);
  kModule.require(op->l.flags & gdb_mLo_isCached, "op->l.flags.b.isCached");

  // The definition is received and checked on the heap before any of its objects is made.
  const gdb_sNode& owner = *db::node_of(*db::volume_of(*op));
  *sts = unless_out_of_memory([&] { return fetch_class(owner, cid); }, GDH__INSVIRMEM);
}
