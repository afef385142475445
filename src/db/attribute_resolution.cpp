// Resolving an attribute within a class, from its name or from a reference.
#include <algorithm>
#include <array>
#include <span>

#include "base/text.h"
#include "db/internal.h"
#include "db/remote.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

void describe_class(mvol_sAttribute& result, gdb_sClass& cp) {
  result.cp = &cp;
  result.cop = record_at<gdb_sObject>(cp.cor);
  result.cdef = body_at<orv_sClassDef>(cp.cbr);
  result.bop = record_at<gdb_sObject>(cp.bor);
  result.bdef = body_at<orv_sObjBodyDef>(cp.bbr);
}

/// After `describe_class`. A `wanted_size` of 0 means all of the body.
orv_tStatus describe_whole_object(mvol_sAttribute& result, orv_tUInt32 wanted_size) {
  if (result.bop == nullptr) return GDH__ATTRIBUTE;

  result.aop = nullptr;
  result.adef = nullptr;
  result.aix = mvol_cNoIndex;
  result.idx = mvol_cNoIndex;
  result.offs = 0;
  result.size = wanted_size == 0 ? result.cp->size : std::min(wanted_size, result.cp->size);
  result.elem = 1;
  result.tid = cdh_TypeObjidToId(result.bop->g.oid);
  return GDH__SUCCESS;
}

void describe_attribute(mvol_sAttribute& result, gdb_sObject& definition, orv_tUInt32 offset) {
  result.aop = &definition;
  result.adef = definition_in(definition);
  result.aix = aix_of(definition);
  result.idx = mvol_cNoIndex;
  result.offs = offset;
  result.size = result.adef->Info.Size;
  result.elem = result.adef->Info.Elements;
  result.tid = result.adef->Info.Type;
}

/// Narrows a described attribute, which has elements, to one of them.
void narrow_to_element(mvol_sAttribute& result, orv_tUInt32 index, bool stores_references) {
  result.idx = index;
  result.size /= result.elem;
  result.offs += index * (stores_references ? orv_tUInt32{sizeof(pool_tRef)} : result.size);
  result.elem = 1;
}

/// One attempt to resolve a name with the classes that this node has.
class NameWalk {
 public:
  explicit NameWalk(mvol_sAttribute& result) : result_(result) {}

  /// The class that made `resolve` fail by not being here, or null.
  orv_tCid missing_class() const { return missing_class_; }

  orv_tStatus resolve(orv_tCid cid, cdh_sParseName* name) {
    if (const orv_tStatus sts = enter_class(cid); failed(sts)) return sts;
    describe_class(result_, *class_);

    if (name == nullptr || !(name->flags & cdh_mName_attribute) || name->nAttribute == 0) {
      result_.flags = orv_mAttrRef_Object;
      return describe_whole_object(result_, 0);
    }

    for (orv_tUInt32 k = 0;; ++k) {
      if (const orv_tStatus sts = take_segment(*name, k); failed(sts)) return sts;
      if (k + 1 == name->nAttribute) break;
      if (const orv_tStatus sts = enter_attribute(); failed(sts)) return sts;
    }

    result_.flags = reference_flags();
    return GDH__SUCCESS;
  }

 private:
  orv_tStatus enter_class(orv_tCid cid) {
    class_ = class_by_id(nullptr, cid);
    if (class_ == nullptr) {
      missing_class_ = cid;
      return GDH__NOSUCHCLASS;
    }
    return class_->bor != pool_cNRef ? GDH__SUCCESS : GDH__ATTRIBUTE;
  }

  orv_tStatus enter_attribute() {
    const orv_tTid embedded = type_ref_of(*result_.aop);
    if (!is_of_class_type(result_.adef->Info.Flags, embedded)) return GDH__NOSUCHCLASS;

    base_ = result_.offs;
    return enter_class(embedded);
  }

  /// Describes the attribute `segment` of the current class or of one of its superclasses.
  orv_tStatus find_member(cdh_sFamily& segment) {
    for (int depth = 0; depth < kMaxNesting; ++depth) {
      segment.poid = record_at<gdb_sObject>(class_->bor)->g.oid;
      if (gdb_sObject* definition = object_by_family(nullptr, segment)) {
        const orv_sParam* param = definition_in(*definition);
        if (param == nullptr) break;

        describe_attribute(result_, *definition, base_ + param->Info.Offset);
        return GDH__SUCCESS;
      }

      if (class_->acount == 0 || !(class_->attr[0].flags & orv_mAdef_superclass)) break;
      if (const orv_tStatus sts = enter_class(class_->attr[0].tid); failed(sts)) return sts;
    }
    return GDH__ATTRIBUTE;
  }

  orv_tStatus take_segment(cdh_sParseName& name, orv_tUInt32 k) {
    if (const orv_tStatus sts = find_member(name.attribute[k]); failed(sts)) return sts;
    if (!name.hasIndex[k]) return GDH__SUCCESS;

    const orv_sParInfo& info = result_.adef->Info;
    if (info.Elements == 0) return GDH__ATTRIBUTE;
    if (name.index[k] >= info.Elements && !(info.Flags & orv_mAdef_dynamic)) return GDH__SUBSCRIPT;

    narrow_to_element(result_, name.index[k], is_indirect(info.Flags));
    return GDH__SUCCESS;
  }

  orv_mAttrRef reference_flags() const {
    const orv_mAdef declared = result_.adef->Info.Flags;
    orv_mAttrRef flags = 0;
    if (is_indirect(declared)) flags |= orv_mAttrRef_Indirect;
    if (declared & orv_mAdef_castattr) flags |= orv_mAttrRef_CastAttr;
    if (declared & orv_mAdef_disableattr) flags |= orv_mAttrRef_DisableAttr;
    if (!is_type(result_.tid)) flags |= orv_mAttrRef_ObjectAttr;
    if ((declared & orv_mAdef_array) && result_.idx == mvol_cNoIndex) flags |= orv_mAttrRef_Array;
    return flags;
  }

  mvol_sAttribute& result_;
  gdb_sClass* class_ = nullptr;  ///< The class in which the next segment is looked for.
  orv_tUInt32 base_ = 0;         ///< Where its instance lies in the object's body.
  orv_tCid missing_class_ = orv_cNCid;
};

/// Gets a class from the owner of `object`, and gives the object's record as it is afterwards. Null on failure.
gdb_sObject* fetch_class(orv_tStatus* sts, gdb_sObject* object, orv_tCid cid) {
  if (object == nullptr || is_local(*object)) return report(sts, GDH__NOSUCHCLASS, nullptr);

  const orv_tOid oid = object->g.oid;
  orv_tStatus ignored = GDH__SUCCESS;
  cmvolc_GetNonExistingClass(&ignored, object, cid);
  if (class_by_id(nullptr, cid) == nullptr) return report(sts, GDH__NOSUCHCLASS, nullptr);

  return vol_OidToObject(sts, oid, gdb_mLo_allKinds, vol_mTrans_all, cvol_eHint_none);
}

/// The descent from an object's class to the attribute that a reference designates.
class ReferenceWalk {
 public:
  ReferenceWalk(mvol_sAttribute& result, const orv_sAttrRef& aref) : result_(result), aref_(aref) {}

  orv_tStatus resolve() {
    const gdb_sClass* cp = result_.cp;
    for (int depth = 0; depth < kMaxNesting; ++depth) {
      const gdb_sAttribute* attribute = covering_attribute(*cp);
      if (attribute == nullptr) break;

      start_ += attribute->offs;
      if (is_transparent(*cp, *attribute)) {
        passed_[passed_count_++] = {cp, attribute};
      } else {
        name_attribute(*attribute);
      }

      if (!is_of_class_type(attribute->flags, attribute->tid) || designates(*attribute)) return finish(*attribute);

      if (attribute->flags & orv_mAdef_array) {
        const orv_tUInt32 stride = element_size(*attribute);
        if (stride == 0) break;
        if (stride == aref_.Size) return distance() % stride == 0 ? finish(*attribute) : GDH__ATTRIBUTE;
        enter_element(std::min(distance() / stride, attribute->elem), stride);
      }

      cp = class_by_id(nullptr, attribute->tid);
      if (cp == nullptr) return GDH__NOSUCHCLASS;
    }
    return GDH__ATTRIBUTE;
  }

 private:
  static orv_tUInt32 element_size(const gdb_sAttribute& attribute) {
    return attribute.elem == 0 ? 0 : attribute.size / attribute.elem;
  }

  /// How far into the current attribute the reference points; 0 if it points at padding in front of it.
  orv_tUInt32 distance() const { return aref_.Offset - std::min(aref_.Offset, start_); }

  const gdb_sAttribute* covering_attribute(const gdb_sClass& cp) const {
    for (const gdb_sAttribute& attribute : attributes_of(cp)) {
      if (orv_tUInt64{start_} + attribute.moffset >= aref_.Offset || (attribute.flags & orv_mAdef_dynamic))
        return &attribute;
    }
    return nullptr;
  }

  /// Inherited attributes are named as if they were the class's own.
  bool is_transparent(const gdb_sClass& cp, const gdb_sAttribute& attribute) const {
    return &attribute == cp.attr && (attribute.flags & orv_mAdef_superclass) && attribute.size != aref_.Size;
  }

  /// True if the reference means this embedded object itself, not something in it.
  bool designates(const gdb_sAttribute& attribute) const {
    if (!(aref_.Flags & orv_mAttrRef_ObjectAttr)) return false;
    return attribute.size == aref_.Size || (aref_.Size == 0 && aref_.Offset == start_);
  }

  static const cdh_sObjName& name_of(const gdb_sAttribute& attribute) {
    return record_at<gdb_sObject>(attribute.aor)->g.f.name;
  }

  /// A name is looked for in a class before its superclasses: a subclass that uses the name of an inherited
  /// attribute for one of its own would take it.
  bool is_taken_by_subclass(const gdb_sAttribute& attribute) const {
    const std::string_view name = text_of(name_of(attribute).norm);
    return std::ranges::any_of(std::span(passed_).first(passed_count_), [&](const Passed& passed) {
      return std::ranges::any_of(attributes_of(*passed.holder),
                                 [&](const gdb_sAttribute& own) { return text_of(name_of(own).norm) == name; });
    });
  }

  /// Names an attribute of the current nesting level, with the superclass attributes passed on the way where a
  /// subclass would take its name.
  void name_attribute(const gdb_sAttribute& attribute) {
    if (is_taken_by_subclass(attribute)) {
      for (const Passed& passed : std::span(passed_).first(passed_count_)) append_name(*passed.super);
    }
    append_name(attribute);
    passed_count_ = 0;
  }

  void append_name(const gdb_sAttribute& attribute) {
    if (named_) append_text(result_.name, ".");
    if (!append_text(result_.name, own_name(*record_at<gdb_sObject>(attribute.aor)))) result_.name_is_cut = true;
    named_ = true;
  }

  void enter_element(orv_tUInt32 index, orv_tUInt32 stride) {
    start_ += index * stride;
    if (!append_index(result_.name, index)) result_.name_is_cut = true;
  }

  orv_tStatus finish(const gdb_sAttribute& attribute) {
    result_.flags = aref_.Flags;
    if (aref_.Size == 0 && &attribute == result_.cp->attr) {
      result_.name[0] = '\0';
      return describe_whole_object(result_, 0);
    }

    describe_attribute(result_, *record_at<gdb_sObject>(attribute.aor), start_);

    const bool is_part_of_array = attribute.elem > 1 && aref_.Size < attribute.size;
    if (aref_.Size == 0 || !(is_part_of_array || (attribute.flags & orv_mAdef_dynamic))) return GDH__SUCCESS;

    const bool pointers = attribute.flags & orv_mAdef_pointer;
    const orv_tUInt32 stride = pointers ? sizeof(pool_tRef) : element_size(attribute);
    if (attribute.elem == 0 || stride == 0 || aref_.Offset < start_) return GDH__ATTRIBUTE;

    narrow_to_element(result_, distance() / stride, pointers);
    return GDH__SUCCESS;
  }

  /// A superclass attribute that was not named, and the class that holds it.
  struct Passed {
    const gdb_sClass* holder;
    const gdb_sAttribute* super;
  };

  mvol_sAttribute& result_;
  const orv_sAttrRef& aref_;
  orv_tUInt32 start_ = 0;  ///< Of the current attribute, in the object's body.
  bool named_ = false;
  std::array<Passed, kMaxNesting> passed_{};  ///< Since the last name, at most one for each step of the walk.
  std::size_t passed_count_ = 0;
};

}  // namespace

mvol_sAttribute* mvol_AnameToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, orv_tCid cid, cdh_sParseName* pn,
                                       gdb_sObject* op) {
  // A fetch releases the lock, so the walk starts over after each one.
  while (true) {
    NameWalk walk(*ap);
    const orv_tStatus result = walk.resolve(cid, pn);
    if (walk.missing_class() == orv_cNCid) return report(sts, result, ok(result) ? ap : nullptr);

    op = fetch_class(sts, op, walk.missing_class());
    if (op == nullptr) return nullptr;
  }
}

mvol_sAttribute* mvol_ArefToAttribute(orv_tStatus* sts, mvol_sAttribute* ap, const orv_sAttrRef* arp, orv_tCid cid) {
  gdb_sClass* cp = class_by_id(nullptr, cid);
  if (cp == nullptr) return report(sts, GDH__NOSUCHCLASS, nullptr);
  describe_class(*ap, *cp);

  const bool whole = arp->Flags & orv_mAttrRef_Object;
  const orv_tStatus result = whole ? describe_whole_object(*ap, arp->Size) : ReferenceWalk(*ap, *arp).resolve();
  return report(sts, result, ok(result) ? ap : nullptr);
}

orv_sAttrRef* mvol_AttributeToAref(orv_tStatus* sts, const mvol_sAttribute* ap, orv_sAttrRef* arp) {
  if (ap->op != nullptr) arp->Objid = ap->op->g.oid;
  arp->Body = cdh_TypeObjidToId((ap->aop != nullptr ? ap->aop : ap->bop)->g.oid);
  arp->Offset = ap->offs;
  arp->Size = ap->size;
  arp->Flags = ap->flags;
  return report(sts, GDH__SUCCESS, arp);
}
