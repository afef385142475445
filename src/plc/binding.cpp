#include "plc/binding.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "access/gdh.h"
#include "base/cdh.h"
#include "base/errh.h"
#include "base/text.h"
#include "plc/records.h"

using namespace orv;

bool orv::plc::is_own_volume(orv_tVid vid) {
  gdh_sVolumeInfo volume{};
  orv_tNid node = 0;
  return ok(gdh_GetVolumeInfo(vid, &volume)) && ok(gdh_GetNodeIndex(&node)) && volume.nid == node;
}

namespace {

using orv::plc::is_own_volume;

constexpr struct {
  orv_tCid cid;
  Area area;
} kSignalAreas[] = {
    {orv_eClass_Ai, Area::kAi},   {orv_eClass_Ao, Area::kAo}, {orv_eClass_Av, Area::kAv}, {orv_eClass_Co, Area::kCa},
    {orv_eClass_Di, Area::kDi},   {orv_eClass_Do, Area::kDo}, {orv_eClass_Dv, Area::kDv}, {orv_eClass_Sv, Area::kSv},
    {orv_eClass_Ii, Area::kIi},   {orv_eClass_Io, Area::kIo}, {orv_eClass_Iv, Area::kIv}, {orv_eClass_ATv, Area::kATv},
    {orv_eClass_DTv, Area::kDTv},
};

/// Where a row's pointer is to point.
struct Target {
  const char* attribute = "ActualValue";
  void* in_copy = nullptr;   ///< Preferred to the attribute, if there is such a place.
  bool passed_over = false;  ///< Left null without a word.
};

std::optional<Area> area_of(orv_tCid cid) {
  for (const auto& signal : kSignalAreas) {
    if (signal.cid == cid) return signal.area;
  }
  return std::nullopt;
}

/// Where a row's object lies, as far as this node can tell.
enum class Place {
  kHere,       ///< In a volume loaded on this node.
  kCached,     ///< A copy of another node's object.
  kElsewhere,  ///< Not found: another node's, which may serve it later.
  kNowhere,    ///< Not found, and no other node's to serve: a null identity, or one of this node's own volumes.
};

Place locate(orv_tOid oid) {
  orv_tBoolean local = false;
  if (ok(gdh_GetObjectLocation(oid, &local))) return local ? Place::kHere : Place::kCached;
  return oid == orv_cNOid || is_own_volume(oid.vid) ? Place::kNowhere : Place::kElsewhere;
}

void log_unbound(const plc_t_rtdbref& row, orv_tStatus sts) {
  errh_Error("plc_rtdbref object %s, %m", cdh_ObjidToString(row.AttrRef.Objid, false), sts);
}

/// The plain name of a class, or its identity as text if this node does not know it.
std::string name_of(orv_tCid cid) {
  orv_tObjName name = "";
  gdh_ObjidToName(cdh_ClassIdToObjid(cid), name, sizeof name, cdh_mName_object);
  return name;
}

/// The class whose area a signal's index counts in: Po signals are numbered among the Do signals, and bound as Do.
orv_tCid counted_as(orv_tCid cid) { return cid == orv_eClass_Po ? orv_eClass_Do : cid; }

/// True if an object of class `cid`, or of a superclass of it, is of class `wanted` or counts its index where a signal
/// of that class does.
bool is_counted_as(orv_tCid cid, orv_tCid wanted, orv_tOid oid) {
  while (cid != wanted && counted_as(cid) != wanted) {
    if (failed(gdh_GetSuperClass(cid, &cid, oid))) return false;
  }
  return true;
}

/// A row must name an object of its class or of a subclass: a signal's index counts in the area of its class, and the
/// program takes any other body for the record of its class. The class of another node's object is checked when this
/// node has a copy of it.
bool names_its_class(const plc_t_rtdbref& row, Place place) {
  orv_tTid cid = orv_cNCid;
  if (const orv_tStatus sts = gdh_GetAttrRefTid(&row.AttrRef, &cid); failed(sts)) {
    // Another node's class is asked of that node, which may be down; its signal is then bound as the row says.
    if (place == Place::kCached) return true;
    log_unbound(row, sts);
    return false;
  }
  if (is_counted_as(cid, row.ObjType, row.AttrRef.Objid)) return true;

  errh_Error("plc_rtdbref object %s of class %s bound as %s", cdh_ObjidToString(row.AttrRef.Objid, false),
             name_of(cid).c_str(), name_of(row.ObjType).c_str());
  return false;
}

/// False, once that is logged, for a row that names nothing, or an object of another class than its own.
bool may_bind(const plc_t_rtdbref& row, Place place) {
  if (place == Place::kNowhere) {
    // For one of this node's own volumes the location call says GDH__NOTMOUNTED, as of an object it would fetch.
    log_unbound(row, GDH__NOSUCHOBJ);
    return false;
  }
  // A block signal's row names its value, not the object of its class.
  const bool names_an_object =
      row.UseCode == plc_eUse_Object ? row.ObjType != orv_cNCid : area_of(row.ObjType).has_value();
  return place == Place::kElsewhere || !names_an_object || names_its_class(row, place);
}

/// The program reads and writes the object through a record of the row's size, which must lie within the body.
orv_tStatus covers_row(const plc_t_rtdbref& row) {
  orv_tUInt32 body = 0;
  const orv_tStatus sts = gdh_GetObjectSize(row.AttrRef.Objid, &body);
  if (failed(sts)) return sts;
  return row.AttrRef.Offset <= body && row.Size <= body - row.AttrRef.Offset ? PLC__SUCCESS : GDH__SIZE;
}

bool is_disabled(const orv_sAttrRef& aref) {
  orv_tDisableAttr disabled = 0;
  return ok(gdh_ArefDisabled(&aref, &disabled)) && disabled != 0;
}

/// Null for a range outside the copy, as that of a signal that was never given a place.
void* place_in(const plc_sDlink& copy, std::size_t offset, std::size_t size) {
  const std::span bytes = copy.as<std::byte>();
  return offset < bytes.size() && size <= bytes.size() - offset ? &bytes[offset] : nullptr;
}

/// Aims a read row into the thread's copy. A disabled signal has no place there, and the index that it keeps is another
/// signal's: its row is passed over, as that of a disabled attribute is.
void aim_into_copy(const plc_t_rtdbref& row, const plc_sDlink& copy, std::size_t offset, std::size_t size,
                   Target& target) {
  target.passed_over = is_disabled(row.AttrRef);
  if (!target.passed_over) target.in_copy = place_in(copy, offset, size);
}

orv_tStatus get_value_index(orv_tCid cid, const orv_sAttrRef& signal, orv_tUInt32* index) {
  return plc_GetObjectAttrValue(cid, signal, ".ValueIndex", index, sizeof *index);
}

orv_tStatus aim_at_signal(const plc_t_rtdbref& row, Area area, bool local, const plc_sArea& copy, Target& target) {
  const bool is_counter = row.ObjType == orv_eClass_Co;
  if (is_counter) target.attribute = row.UseCode == (local ? plc_eUse_Write : plc_eUse_Read) ? "AbsValue" : "RawValue";
  if (!local) return PLC__SUCCESS;

  orv_tUInt32 index = 0;
  if (const orv_tStatus sts = get_value_index(row.ObjType, row.AttrRef, &index); failed(sts)) return sts;

  const std::size_t size = definition_of(area).element_size;
  if (row.UseCode == plc_eUse_Read) aim_into_copy(row, copy[area], index * size, size, target);
  if (row.UseCode == plc_eUse_ReadRaw && is_counter) aim_into_copy(row, copy.co_a, index * size, size, target);
  return PLC__SUCCESS;
}

orv_tStatus aim_at_block(const plc_t_rtdbref& row, bool local, const plc_sArea& copy, Target& target) {
  orv_sAttrRef signal;
  orv_tUInt32 index = 0;
  orv_tStatus sts = gdh_AttrArefToObjectAref(&row.AttrRef, &signal);
  if (ok(sts)) sts = get_value_index(row.ObjType, signal, &index);
  if (failed(sts)) return sts;

  orv_tCid superclass = orv_cNCid;
  if (failed(gdh_GetSuperClass(row.ObjType, &superclass, orv_cNOid))) return PLC__SUCCESS;

  target.attribute = "";
  if (row.UseCode != plc_eUse_Read || !local) return PLC__SUCCESS;

  const std::size_t offset = std::size_t{index} + row.Offset;
  if (superclass == orv_eClass_Bi) aim_into_copy(row, copy.bi_a, offset, row.Size, target);
  if (superclass == orv_eClass_Bo) aim_into_copy(row, copy.bo_a, offset, row.Size, target);
  return PLC__SUCCESS;
}

void bind_object(const plc_t_rtdbref& row, bool local) {
  orv_tStatus sts = local ? covers_row(row) : PLC__SUCCESS;
  if (ok(sts)) sts = plc_RefObjidAttr(local, row.ObjType, row.AttrRef, &row, "");
  if (failed(sts)) errh_Error("plc_RefObjidAttr object %s, %m", cdh_ObjidToString(row.AttrRef.Objid, false), sts);
}

void bind_signal(const plc_t_rtdbref& row, bool local, const plc_sArea& copy) {
  Target target;
  const std::optional<Area> area = area_of(row.ObjType);
  orv_tStatus sts = area ? aim_at_signal(row, *area, local, copy, target) : aim_at_block(row, local, copy, target);
  if (failed(sts)) {
    errh_Error("plc_GetObjectAttrValue object %s.ValueIndex\n%m", cdh_ObjidToString(row.AttrRef.Objid, false), sts);
    return;
  }

  *row.Pointer = target.in_copy;
  if (target.in_copy != nullptr || target.passed_over) return;

  sts = plc_RefObjidAttr(local, row.ObjType, row.AttrRef, &row, target.attribute);
  if (failed(sts) && !is_disabled(row.AttrRef)) {
    errh_Error("plc_RefObjidAttr(oid:%s,aname:%s) , %m", cdh_AttrRefToString(&row.AttrRef, false), target.attribute,
               sts);
  }
}

orv_tStatus narrow_to_attribute(orv_sAttrRef& aref, orv_tCid cid, const char* name) {
  // Without its dot the name would be that of an object, and stand for the whole body.
  orv_tAName dotted = ".";
  append_text(dotted, name);

  orv_sAttrRef attribute{};
  const orv_tStatus sts = gdh_ClassAttrToAttrref(cid, dotted, &attribute);
  if (ok(sts)) aref = cdh_ArefAdd(&aref, &attribute);
  return sts;
}

orv_tStatus subscribe(const orv_sAttrRef& aref, void** buffer) {
  orv_tSubid sid;
  const orv_tStatus sts = gdh_SubRefObjectInfoAttrref(&aref, &sid);
  return ok(sts) ? gdh_SubAssociateBuffer(sid, buffer, aref.Size) : sts;
}

}  // namespace

orv_tStatus plc_rtdbref(const plc_t_rtdbref* LinkArray, plc_sThread* tp) {
  for (const plc_t_rtdbref* row = LinkArray; row->Pointer != nullptr; ++row) {
    *row->Pointer = nullptr;

    const Place place = locate(row->AttrRef.Objid);
    if (!may_bind(*row, place)) continue;

    const bool local = place == Place::kHere;
    if (row->UseCode == plc_eUse_Object) {
      bind_object(*row, local);
    } else {
      bind_signal(*row, local, tp->copy);
    }
  }
  return PLC__SUCCESS;
}

orv_tStatus plc_RefObjidAttr(orv_tBoolean local_object, orv_tCid cid, orv_sAttrRef ar, const plc_t_rtdbref* la,
                             const char* aname) {
  if (*aname != '\0') {
    if (const orv_tStatus sts = narrow_to_attribute(ar, cid, aname); failed(sts)) return sts;
  }
  ar.Size = std::max(ar.Size, la->Size);

  const orv_tStatus sts =
      local_object ? gdh_DLRefObjectInfoAttrref(&ar, la->Pointer, nullptr) : subscribe(ar, la->Pointer);
  return ok(sts) ? PLC__SUCCESS : sts;
}

orv_tStatus plc_GetObjectAttrValue(orv_tCid cid, orv_sAttrRef attrref, const char* aname, void* buffer, int size) {
  orv_sAttrRef attribute{};
  orv_tStatus sts = cid == orv_cNCid ? gdh_GetObjectClass(attrref.Objid, &cid) : PLC__SUCCESS;
  if (ok(sts)) sts = gdh_ClassAttrToAttrref(cid, aname, &attribute);
  if (failed(sts)) return sts;

  void* value = nullptr;
  attribute = cdh_ArefAdd(&attrref, &attribute);
  sts = gdh_AttrRefToPointer(&attribute, &value);
  if (failed(sts)) return sts;

  std::memcpy(buffer, value, size);
  return PLC__SUCCESS;
}

void plc_GetPointerToObject(void** Pointer, const char* Name, orv_tSubid* Subid, orv_tObjid* Objid, orv_tCid Type,
                            orv_tUInt32 Size) {
  if (Size == 0) return;

  orv_tOid existing;
  orv_tStatus sts = gdh_NameToObjid(Name, &existing);
  if (ok(sts)) {
    sts = gdh_RefObjectInfo(Name, Pointer, Subid, Size);
    if (failed(sts)) errh_Error("gdh_RefObjectInfo(%s), %m", Name, sts);
    return;
  }
  if (sts != GDH__NOSUCHOBJ && sts != HASH__NOTFOUND)
    return errh_Error("Getting pointer to object (%s), %m", Name, sts);

  sts = gdh_CreateObject(Name, Type, Size, Objid, orv_cNOid, 0, orv_cNOid);
  if (failed(sts)) return errh_Error("Creating object (%s), %m", Name, sts);

  sts = gdh_RefObjectInfo(Name, Pointer, Subid, Size);
  if (failed(sts)) errh_Error("Direct link to object (%s), %m", Name, sts);
}
