// The instances of a class that are embedded in other objects: the tree of their offsets, and the walk through them.
#include <algorithm>
#include <limits>
#include <optional>

#include "classes/identities.h"
#include "db/internal.h"
#include "db/vol.h"

using namespace orv;
using namespace orv::db;

namespace {

/// As the `idx` of a key: beyond every record of its pair.
constexpr orv_tUInt32 kPastPair = std::numeric_limits<orv_tUInt32>::max();

// A missing record is an expected answer, told by null alone; the status is dropped.
gdb_sClassAttr* find_record(const gdb_sClassAttrKey& key) {
  orv_tStatus ignored = MVOL__SUCCESS;
  return static_cast<gdb_sClassAttr*>(ptree_Find(&ignored, gdbroot->catt_tt, &key));
}

/// The record of the pair that the next offset goes into; null if the pool is exhausted.
gdb_sClassAttr* record_with_room(orv_tStatus* sts, orv_tCid embedded, orv_tCid host) {
  // No record of the pair has this index, so the predecessor is the pair's last record, if it has
  // any. Otherwise it belongs to another pair or is null, which the next test sorts out.
  gdb_sClassAttrKey key{embedded, host, kPastPair};
  auto* last = static_cast<gdb_sClassAttr*>(ptree_FindPredecessor(sts, gdbroot->catt_tt, &key));

  const bool pair_exists = last != nullptr && last->key.subCid == embedded && last->key.hostCid == host;
  if (pair_exists && last->numOffset < gdb_cCattOffsets) return last;

  // With records 0 and 1 both holding 20 offsets, the new one gets index 2; a new pair starts at
  // 0. The indexes stay without gaps, which `next_inside` relies on.
  key.idx = pair_exists ? last->key.idx + 1 : 0;
  return record_at<gdb_sClassAttr>(ptree_Insert(sts, gdbroot->catt_tt, &key));
}

/// Records every object embedded, at any depth, in an instance of `cp` that lies at `base` in the bodies of `host`.
orv_tStatus record_embedded(const gdb_sClass& cp, orv_tCid host, orv_tUInt32 base, int depth = 0) {
  // A class that embeds itself, directly or through others, would recurse without end; the limit
  // turns that into an error.
  if (depth == kMaxNesting) return GDH__WEIRD;

  for (const gdb_sAttribute& attribute : attributes_of(cp)) {
    if (!is_of_class_type(attribute.flags, attribute.tid)) continue;

    const gdb_sClass* embedded = class_by_id(nullptr, attribute.tid);
    if (embedded == nullptr) return GDH__WEIRD;

    // An array with no elements skips the loop, and with it the division by `elements`.
    const orv_tUInt32 elements = (attribute.flags & orv_mAdef_array) ? attribute.elem : 1;
    for (orv_tUInt32 element = 0; element < elements; ++element) {
      orv_tStatus sts = MVOL__SUCCESS;
      gdb_sClassAttr* record = record_with_room(&sts, embedded->cid, host);
      if (record == nullptr) return sts;

      // `size` covers all elements. An array at 16 with size 120 and 3 elements, in an instance at
      // base 100, gives 116, 156 and 196.
      const orv_tUInt32 offset = base + attribute.offs + element * (attribute.size / elements);
      record->offset[record->numOffset] = offset;
      record->flags[record->numOffset] = attribute.flags;
      ++record->numOffset;

      // `host` stays the outermost class while the base moves inward, so offsets count from the
      // start of the host's body.
      if (sts = record_embedded(*embedded, host, offset, depth + 1); failed(sts)) return sts;
    }
  }
  return MVOL__SUCCESS;
}

struct Instance {
  const gdb_sObject* object;
  bool embedded = false;
  orv_tUInt32 offset = 0;
  orv_mAdef flags = 0;
};

/// The order of one class's instances. Each step gives nothing at the end, or on a failure that `status` then tells.
class InstanceWalk {
 public:
  explicit InstanceWalk(const gdb_sClass& cp) : class_(cp) {}

  orv_tStatus status() const { return status_; }

  // Objects of the class itself come first, then the instances embedded in other classes, host
  // class by host class.
  std::optional<Instance> first() {
    if (const gdb_sObject* object = objects_of(class_).first()) return Instance{object};
    return first_in_class_after(orv_cNCid, HASH__NOTFOUND);
  }

  // Goes from the inside out: later instances in the same object, then the next object of its
  // class, then the next host class. An object that is in no class list ends the walk.
  std::optional<Instance> next(const Instance& from) {
    if (const auto inside = next_inside(from)) return inside;
    if (!is_listed(*from.object)) return std::nullopt;

    const orv_tCid cid = listed_class(*from.object);
    const gdb_sClass* cp = class_by_id(nullptr, cid);
    if (cp == nullptr) return fail(GDH__WEIRD);

    const gdb_sObject* following = objects_of(*cp).after(&from.object->u.n.cid_ll);
    if (cp == &class_)
      return following != nullptr ? Instance{following} : first_in_class_after(orv_cNCid, HASH__NOTFOUND);

    if (following != nullptr) {
      if (const auto inside = first_inside(*following)) return inside;
    }
    return first_in_class_after(cid, GDH__WEIRD);
  }

  std::optional<Instance> first_inside(const gdb_sObject& host) const {
    // Record 0 holds the lowest offsets of the pair, so its first slot is the first instance.
    const gdb_sClassAttr* record = find_record({class_.cid, listed_class(host), 0});
    if (record == nullptr) return std::nullopt;
    return instance_at(host, *record, 0);
  }

  std::optional<Instance> next_inside(const Instance& from) const {
    gdb_sClassAttrKey key{class_.cid, listed_class(*from.object), 0};
    for (; const gdb_sClassAttr* record = find_record(key); ++key.idx) {
      const std::span offsets(record->offset, record->numOffset);
      // Finds the first offset strictly above the current one: among 16, 56 and 96, both 56 and 60
      // lead to 96. If none is left in this record, the next index is tried.
      const auto later = std::ranges::upper_bound(offsets, from.offset);
      if (later != offsets.end()) return instance_at(*from.object, *record, later - offsets.begin());
    }
    return std::nullopt;
  }

  orv_sAttrRef reference(const Instance& instance) const {
    if (!instance.embedded) return {.Objid = instance.object->g.oid, .Size = class_.size, .Flags = orv_mAttrRef_Object};
    return {instance.object->g.oid, class_.cid, instance.offset, class_.size, orv_mAttrRef_ObjectAttr};
  }

  bool is_disabled(const Instance& instance) const {
    // Whole objects have no flags here and so never count as disabled. The volume is asked only
    // about attributes that can be disabled.
    if (!(instance.flags & orv_mAdef_disableattr)) return false;

    const orv_sAttrRef aref = reference(instance);
    return vol_ArefDisabled(nullptr, &aref) != 0;
  }

 private:
  static Instance instance_at(const gdb_sObject& host, const gdb_sClassAttr& record, std::ptrdiff_t slot) {
    return {&host, true, record.offset[slot], record.flags[slot]};
  }

  /// The first instance in the first host class after `host` that has objects.
  std::optional<Instance> first_in_class_after(orv_tCid host, orv_tStatus if_class_missing) {
    // An index beyond the pair makes the successor the first record of the next host class. Only
    // `hostCid` changes between rounds, so a host class without objects is passed over with all
    // its records.
    for (gdb_sClassAttrKey key{class_.cid, host, kPastPair};;) {
      orv_tStatus ignored = MVOL__SUCCESS;
      const auto* record = static_cast<gdb_sClassAttr*>(ptree_FindSuccessor(&ignored, gdbroot->catt_tt, &key));
      if (record == nullptr || record->key.subCid != class_.cid) return std::nullopt;

      key.hostCid = record->key.hostCid;
      const gdb_sClass* host_class = class_by_id(nullptr, key.hostCid);
      if (host_class == nullptr) return fail(if_class_missing);
      if (const gdb_sObject* object = objects_of(*host_class).first()) return instance_at(*object, *record, 0);
    }
  }

  std::nullopt_t fail(orv_tStatus sts) {
    status_ = sts;
    return std::nullopt;
  }

  // `next` compares this by address to tell the class's own objects from hosts, so it has to be
  // the record that `class_by_id` gives.
  const gdb_sClass& class_;
  // Kept when the walk simply runs out, so the end is reported as this status and a failure as its
  // own.
  orv_tStatus status_ = GDH__NO_TYPE;
};

/// Takes a step from `from`, and further ones past disabled instances.
std::optional<Instance> take_step(InstanceWalk& walk, const Instance& from, mvol_eList step) {
  if (step == mvol_eList_objectfirst) return walk.first_inside(*from.object);

  const auto after = [&](const Instance& instance) {
    return step == mvol_eList_objectnext ? walk.next_inside(instance) : walk.next(instance);
  };

  // After a disabled first instance the search goes on with `next`; for `mvol_eList_objectnext` it
  // stays inside the same object.
  std::optional<Instance> found = step == mvol_eList_first ? walk.first() : after(from);
  while (found && walk.is_disabled(*found)) found = after(*found);
  return found;
}

constexpr bool needs_object(mvol_eList step) {
  return step == mvol_eList_next || step == mvol_eList_objectfirst || step == mvol_eList_objectnext;
}

}  // namespace

// Needs the attribute entries of the classes to be filled in. Offsets are appended without a look
// for equal ones, so a second run on the same tree would enter each instance twice.
void mvol_BuildCatt(orv_tStatus* sts) {
  const gdb_sClass* definitions = class_by_id(nullptr, orv_eClass_ClassDef);
  if (definitions == nullptr) return report(sts, MVOL__SUCCESS);

  for (const gdb_sObject* definition : objects_of(*definitions)) {
    const gdb_sClass* host = class_by_id(sts, cdh_ClassObjidToId(definition->g.oid));
    if (host == nullptr) return;
    if (const orv_tStatus result = record_embedded(*host, host->cid, 0); failed(result)) return report(sts, result);
  }
  report(sts, MVOL__SUCCESS);
}

void mvol_ClassListAttrRef(orv_tStatus* sts, orv_tCid cid, const orv_sAttrRef* iarp, orv_sAttrRef* oarp,
                           mvol_eList list) {
  Instance from{};
  if (iarp != nullptr && iarp->Objid != orv_cNOid) {
    from.object = vol_OidToObject(sts, iarp->Objid, gdb_mLo_localKinds, vol_mTrans_none, cvol_eHint_none);
    if (from.object == nullptr) return;
    // The object and the offset are enough to continue from; `embedded` and `flags` keep their
    // defaults because stepping does not read them from the start.
    from.offset = iarp->Offset;
  } else if (cid == orv_cNCid) {
    return report(sts, GDH__WEIRD);
  }

  const gdb_sClass* cp = class_by_id(nullptr, cid);
  if (cp == nullptr) return report(sts, GDH__BADOBJTYPE);
  // Only the four steps that `take_step` handles get past this test.
  if (list != mvol_eList_first && !needs_object(list)) return report(sts, GDH__NYI);
  if (needs_object(list) && from.object == nullptr) return report(sts, GDH__WEIRD);

  InstanceWalk walk(*cp);
  const std::optional<Instance> found = take_step(walk, from, list);
  if (!found) return report(sts, walk.status());

  *oarp = walk.reference(*found);
  report(sts, MVOL__SUCCESS);
}
