// The table of mirrored attributes: building it from the node's objects, or from the twin's message.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "access/gdh.h"
#include "base/cdh.h"
#include "base/errh.h"
#include "base/time.h"
#include "db/lock.h"
#include "db/mvol.h"
#include "db/root.h"
#include "db/vol.h"
#include "plc/redu.h"

using namespace orv;

namespace {

constexpr orv_tStatus kMalformedVersion = 0;
constexpr int kLargestTable = INT_MAX - sizeof(redu_sMsgHeader);

/// A table that is being put together, beside the one in use.
class NewTable {
 public:
  orv_tStatus append(const orv_sAttrRef& aref, orv_tUInt32 size, void* value) {
    if (size > static_cast<orv_tUInt32>(kLargestTable - size_)) return GDH__SIZE;

    entries_.push_back({aref, size_, static_cast<int>(size), value});
    size_ += entries_.back().size;
    return REDU__SUCCESS;
  }

  void put_to_use(redu_sCtx& ctx, orv_tTime version) && {
    ctx.t = std::move(entries_);
    ctx.attr_cnt = static_cast<int>(ctx.t.size());
    ctx.current_offset = size_;
    ctx.table_version = version;
  }

 private:
  std::vector<redu_sTable> entries_;
  int size_ = 0;
};

/// Where the database pointer `reference` leads, if all `size` bytes there lie in the database: a pointer holds what
/// the twin's values put there, and without a status the pool would end the process.
void* translate(orv_tStatus* sts, orv_tRtdbRef reference, std::size_t size) {
  const std::size_t last_byte = size > 0 ? size - 1 : 0;
  orv_tStatus ignored = GDH__SUCCESS;
  auto* first = static_cast<std::byte*>(pool_Address(&ignored, gdbroot->rtdb, reference));
  const void* last = pool_Address(&ignored, gdbroot->rtdb, reference + last_byte);
  if (first != nullptr && last == first + last_byte) return first;

  *sts = GDH__RTDBNULL;
  return nullptr;
}

/// `place` is where the attribute of a value of `size` bytes lies in its body. Null for a pointer that is 0, and with
/// `*sts` `GDH__RTDBNULL` for one that leads elsewhere than into the database.
void* value_at(orv_tStatus* sts, void* place, const orv_sAttrRef& aref, std::size_t size) {
  if (!(aref.Flags & orv_mAttrRef_Indirect)) return place;

  const auto reference = load<orv_tRtdbRef>(place);
  return reference != pool_cNRef ? translate(sts, reference, size) : nullptr;
}

// From the node's objects.

/// The access API would tell the class of what is mounted.
bool is_mount_object(orv_tOid oid) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  const gdb_sObject* object = vol_OidToObject(&sts, oid, gdb_mLo_localKinds, vol_mTrans_none, cvol_eHint_none);
  return object != nullptr && object->g.cid == orv_eClass_MountObject;
}

bool is_shared_or_sub_volume(orv_tVid vid) {
  gdh_sVolumeInfo volume;
  return ok(gdh_GetVolumeInfo(vid, &volume)) &&
         (volume.cid == orv_eClass_SharedVolume || volume.cid == orv_eClass_SubVolume);
}

/// An inherited attribute goes by its plain name, unless that would lead to the subclass's own.
std::string name_of(const gdh_sAttrDef& definition) {
  constexpr std::string_view kSuper = "Super.";

  std::string_view name = definition.attrName;
  if (name.starts_with(kSuper) && !(definition.flags & gdh_mAttrDef_Shadowed)) name.remove_prefix(kSuper.size());
  return std::string(name);
}

class HierarchyWalk {
 public:
  explicit HierarchyWalk(NewTable& table) : table_(table) {}

  /// `o` is an object, with all below it, or an attribute object.
  orv_tStatus add_table_object(const orv_sAttrRef& o) {
    if (!(o.Flags & orv_mAttrRef_Object)) return add_attributes(o);

    // An alias or a mount can lead back to an ancestor.
    if (std::ranges::count(ancestors_, o.Objid) != 0) return REDU__SUCCESS;

    ancestors_.push_back(o.Objid);
    const orv_tStatus sts = is_mount_object(o.Objid) ? add_mounted(o.Objid) : add_with_children(o);
    ancestors_.pop_back();
    return sts;
  }

 private:
  orv_tStatus add_mounted(orv_tOid mount) {
    void* body = nullptr;
    if (const orv_tStatus sts = gdh_MountObjidToPointer(mount, &body); failed(sts)) return sts;

    const orv_tOid mounted = static_cast<const orv_sMountObject*>(body)->Object;
    return is_shared_or_sub_volume(mounted.vid) ? add_table_object(cdh_ObjidToAref(mounted)) : REDU__SUCCESS;
  }

  orv_tStatus add_with_children(const orv_sAttrRef& object) {
    orv_tStatus sts = add_attributes(object);

    orv_tOid child;
    for (orv_tStatus walk = gdh_GetChild(object.Objid, &child); ok(sts) && ok(walk);
         walk = gdh_GetNextSibling(child, &child)) {
      sts = add_table_object(cdh_ObjidToAref(child));
    }
    return sts;
  }

  orv_tStatus add_attributes(const orv_sAttrRef& owner) {
    orv_tCid cid = orv_cNCid;
    gdh_sAttrDef* definitions = nullptr;
    int rows = 0;
    orv_tStatus sts = gdh_GetAttrRefTid(&owner, &cid);
    if (ok(sts)) sts = gdh_GetObjectBodyDef(cid, &definitions, &rows, owner.Objid);

    const std::unique_ptr<gdh_sAttrDef, void (*)(void*)> list(definitions, std::free);
    for (int i = 0; i < rows && ok(sts); ++i)
      sts = add_attribute(owner, name_of(definitions[i]), definitions[i].attr->Param.Info);
    return sts;
  }

  orv_tStatus add_attribute(const orv_sAttrRef& owner, const std::string& name, const orv_sParInfo& info) {
    if (info.Flags & (orv_mAdef_rtvirtual | orv_mAdef_privatepointer)) return REDU__SUCCESS;
    if (!(info.Flags & (orv_mAdef_isclass | orv_mAdef_redutransfer))) return REDU__SUCCESS;

    const bool holds_several_objects = (info.Flags & orv_mAdef_isclass) && (info.Flags & orv_mAdef_array);
    if (!holds_several_objects) return add_named(owner, name, info);

    orv_tStatus sts = REDU__SUCCESS;
    for (orv_tUInt32 i = 0; i < info.Elements && ok(sts); ++i)
      sts = add_named(owner, name + '[' + std::to_string(i) + ']', info);
    return sts;
  }

  orv_tStatus add_named(const orv_sAttrRef& owner, const std::string& name, const orv_sParInfo& info) {
    orv_sAttrRef aref{};
    if (const orv_tStatus sts = gdh_ArefANameToAref(&owner, name.c_str(), &aref); failed(sts)) return sts;
    return (info.Flags & orv_mAdef_isclass) ? add_table_object(aref) : add_table_attr(aref, info);
  }

  orv_tStatus add_table_attr(const orv_sAttrRef& aref, const orv_sParInfo& info) {
    void* place = nullptr;
    if (const orv_tStatus sts = gdh_AttrRefToPointer(&aref, &place); failed(sts)) return sts;

    orv_tStatus sts = REDU__SUCCESS;
    void* value = value_at(&sts, place, aref, info.Size);
    if (failed(sts)) return sts;
    return value != nullptr ? table_.append(aref, info.Size, value) : REDU__SUCCESS;
  }

  NewTable& table_;
  std::vector<orv_tOid> ancestors_;
};

// From the twin's message.

/// `place` is where the database has resolved `aref` to, which for an alias or a mount is in another object's body.
bool lies_in_body(const orv_sAttrRef& aref, const void* place, std::size_t size) {
  void* body = nullptr;
  orv_tUInt32 body_size = 0;
  if (failed(gdh_MountObjidToPointer(aref.Objid, &body)) || failed(gdh_GetObjectSize(aref.Objid, &body_size)))
    return false;

  return body != nullptr && aref.Offset + size <= body_size && static_cast<std::byte*>(body) + aref.Offset == place;
}

/// The attribute of this node's class that `aref` lands on.
struct LocalAttribute {
  orv_mAdef flags = 0;
  orv_tUInt32 size = 0;
  orv_tUInt32 offset = 0;
  orv_tCid body = orv_cNCid;  ///< The class body that declares it.
};

std::optional<LocalAttribute> local_attribute(const orv_sAttrRef& aref) {
  const db::ScopeLock lock;
  orv_tStatus sts = GDH__SUCCESS;
  mvol_sAttribute attribute{};
  if (vol_ArefToAttribute(&sts, &attribute, &aref, gdb_mLo_allKinds, vol_mTrans_all) == nullptr ||
      attribute.adef == nullptr) {
    return std::nullopt;
  }

  orv_sAttrRef resolved = aref;
  mvol_AttributeToAref(&sts, &attribute, &resolved);
  return LocalAttribute{attribute.adef->Info.Flags, attribute.size, attribute.offs, resolved.Body};
}

/// Whether this node, too, has a pointer attribute there, with a value of `size` bytes at least.
bool points_to_enough(const LocalAttribute& attribute, const orv_sAttrRef& aref, orv_tUInt32 size) {
  const bool is_pool_reference = (attribute.flags & orv_mAdef_pointer) && !(attribute.flags & orv_mAdef_privatepointer);
  return is_pool_reference && attribute.offset == aref.Offset && size <= attribute.size;
}

/// Whether the `size` bytes at `aref` lie within one attribute of this node that holds a value, and no pointer or
/// embedded object: the twin's values would set where this node's own reads and writes go.
bool holds_a_plain_value(const LocalAttribute& attribute, const orv_sAttrRef& aref, orv_tUInt32 size) {
  constexpr orv_mAdef kNoPlainValue = orv_mAdef_pointer | orv_mAdef_privatepointer | orv_mAdef_isclass;
  if (attribute.flags & kNoPlainValue) return false;

  return aref.Offset >= attribute.offset &&
         orv_tUInt64{aref.Offset} + size <= orv_tUInt64{attribute.offset} + attribute.size;
}

orv_tStatus add_element(NewTable& table, const redu_sTableMsgElement& element) {
  const auto& [aref, size] = element;
  void* place = nullptr;
  if (const orv_tStatus sts = gdh_AttrRefToPointer(&aref, &place); failed(sts)) return sts;

  const std::optional<LocalAttribute> attribute = local_attribute(aref);
  if (!attribute) return GDH__SIZE;

  const bool fits = (aref.Flags & orv_mAttrRef_Indirect)
                        ? lies_in_body(aref, place, sizeof(orv_tRtdbRef)) && points_to_enough(*attribute, aref, size)
                        : lies_in_body(aref, place, size) && holds_a_plain_value(*attribute, aref, size);
  if (!fits) return GDH__SIZE;
  // The twin's value of an Av would land in a Dv that has that identity here.
  if (aref.Body != orv_cNCid && aref.Body != attribute->body) return GDH__OBJTYPE;

  orv_tStatus sts = REDU__SUCCESS;
  void* value = value_at(&sts, place, aref, size);
  return ok(sts) ? table.append(aref, size, value) : sts;
}

}  // namespace

orv_tStatus redu_create_table(redu_tCtx ctx) {
  NewTable table;
  for (const orv_tOid top : ctx->packetp->Hierarchies) {
    if (top.vid == orv_cNVid) continue;
    if (const orv_tStatus sts = HierarchyWalk(table).add_table_object(cdh_ObjidToAref(top)); failed(sts)) return sts;
  }

  std::move(table).put_to_use(*ctx, ctx->nodep->CurrentVersion);
  return REDU__TABLECREATED;
}

orv_tStatus redu_receive_table(redu_tCtx ctx, ByteView msg) {
  if (tmlog & tm_mLog_redundancy) tm_log(0, __func__, "Table received");

  ByteReader reader(msg, std::endian::native);
  const auto header = reader.record<redu_sTableMsgHeader>();
  ByteReader elements(reader.bytes(header.size), std::endian::native);
  if (!reader.ok() || elements.remaining() / sizeof(redu_sTableMsgElement) < header.attributes) return GDH__SIZE;

  const orv_tTime load_version = ctx->nodep->CurrentVersion;
  if (!is_valid(header.version) || !is_valid(load_version)) return kMalformedVersion;
  if (header.version != load_version) errh_Warning("Table version differs from current load version");

  NewTable table;
  for (orv_tUInt32 i = 0; i < header.attributes; ++i) {
    if (const orv_tStatus sts = add_element(table, elements.record<redu_sTableMsgElement>()); failed(sts)) return sts;
  }

  std::move(table).put_to_use(*ctx, header.version);
  return REDU__TABLERECEIVED;
}

void redu_free_table(redu_tCtx ctx) { NewTable().put_to_use(*ctx, orv_cNTime); }

void redu_print_table(redu_tCtx ctx) {
  for (const redu_sTable& entry : ctx->t) {
    orv_tAName name;
    if (failed(gdh_AttrrefToName(&entry.aref, name, sizeof name, access::kFullName)))
      cdh_ArefToString(name, sizeof name, &entry.aref, true);
    std::printf("%5d %5d %s\n", entry.offset, entry.size, name);
  }
}
