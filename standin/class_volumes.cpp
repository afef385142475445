/*
 * Turns class and type definitions into the objects that a class volume holds: a tree of
 * hierarchies, definitions, bodies, attributes, methods and values. `class_volumes` adds the base
 * types, then the other types, then the classes, and puts each in the volume that the upper bits
 * of its identity name, made on first use. Objects are linked by the identity of their parent, so
 * a parent is added first and its returned identity handed down. Methods and values have no
 * identity of their own: they take the next number of the volume's `last_index`, so their indexes
 * depend on the order of these calls.
 */
#include "standin/class_volumes.h"

#include <algorithm>

#include "base/bytes.h"
#include "base/cdh.h"
#include "base/text.h"

namespace standin {
namespace {

constexpr orv_tVid kSystemClasses = 1;
constexpr orv_tVid kBaseClasses = 2;

// The two hierarchy objects at the top of a class volume.
constexpr orv_tOix kClassHier = 1;
constexpr orv_tOix kTypeHier = 2;

/// Added to the index of a class's definition object, it gives that of its run-time body's.
constexpr orv_tOix kRuntimeBody = 1U << 15;

/// In the order of `orv_eTix`, from 1.
constexpr const char* kBaseTypes[] = {
    "Boolean",   "Float32", "Float64",   "Char",   "Int8",      "Int16",       "Int32",    "UInt8",    "UInt16",
    "UInt32",    "Objid",   "Buffer",    "String", "Enum",      "Struct",      "Mask",     "Array",    "Time",
    "Text",      "AttrRef", "UInt64",    "Int64",  "ClassId",   "TypeId",      "VolumeId", "ObjectIx", "RefId",
    "DeltaTime", "Status",  "NetStatus", "CastId", "ProString", "DisableAttr", "DataRef",  "Void"};
// This checks the number of names only. `class_volumes` numbers them by position, so two swapped
// names would still compile, and each type would get the other's identity.
static_assert(std::size(kBaseTypes) == orv_eTix_ - 1);

// Returns the new object's identity for use as the parent of others. The index is taken as given,
// with no check that it is free in the volume.
orv_tOid add(Volume& volume, orv_tOid parent, std::string name, orv_tOix oix, orv_tCid cid, orv::ByteView body = {}) {
  volume.objects.push_back({std::move(name), {oix, volume.vid}, cid, parent, {body.begin(), body.end()}});
  return volume.objects.back().oid;
}

// Apart from volumes 1 and 2, the name is built from the part above the low byte and the low byte,
// both in decimal: 0x0103 gives `Classes_1_3`.
std::string name_of(orv_tVid vid) {
  if (vid == kSystemClasses) return "orvs";
  if (vid == kBaseClasses) return "orvb";
  return "Classes_" + std::to_string(vid >> 8) + "_" + std::to_string(vid & 0xFF);
}

/// The volume of the class or type `tid`, made if it is the first of its volume.
Volume& volume_of(std::deque<Volume>& volumes, orv_tTid tid) {
  // The lower 16 bits number the class or type within its volume: 0x00020008 lies in volume 2.
  const orv_tVid vid = tid >> 16;
  if (const auto found = std::ranges::find(volumes, vid, &Volume::vid); found != volumes.end()) return *found;

  // Growing a deque at its end leaves references to its elements valid, so volumes returned
  // earlier can still be used.
  Volume& volume = volumes.emplace_back(name_of(vid), vid, orv_eClass_ClassVolume);
  add(volume, volume.oid(), "Class", kClassHier, orv_eClass_ClassHier);
  add(volume, volume.oid(), "Type", kTypeHier, orv_eClass_TypeHier);
  // Counting goes on after the two hierarchies, so the first method or value object of a volume
  // gets index 3.
  volume.last_index = kTypeHier;
  return volume;
}

// `index++` has run by the time the object is added, so `ParamIndex` counts from 0 and the object
// index from 1: the first attribute gets `ParamIndex` 0 and `body.oix | 1`. The bitwise or adds
// the number only while the low bits of `body.oix` are clear.
void add_attributes(Volume& volume, orv_tOid body, const ClassDefinition& definition) {
  orv_tUInt32 index = 0;
  for (const Attribute& attribute : definition.attributes) {
    orv_sParam param{.Info = {.Type = static_cast<orv_eType>(attribute.type),
                              .Offset = attribute.offset,
                              .Size = attribute.size,
                              .Flags = attribute.flags,
                              .Elements = attribute.elements,
                              .ParamIndex = index++},
                     .TypeRef = attribute.type_ref};
    orv::copy_text(param.Info.PgmName, attribute.name);
    add(volume, body, attribute.name, body.oix | index, orv_eClass_Param, orv::bytes_of(param));
  }
}

void add_methods(Volume& volume, orv_tOid class_object, const ClassDefinition& definition) {
  if (definition.methods.empty()) return;

  const orv_tOid methods = add(volume, class_object, "IoMethods", ++volume.last_index, orv_eClass_IoMethods);
  // The object is named after the action, while its body holds the name of the entry that carries
  // it out.
  for (const auto& [action, entry] : definition.methods) {
    orv_sMethod method{};
    orv::copy_text(method.MethodName, entry);
    add(volume, methods, action, ++volume.last_index, orv_eClass_Method, orv::bytes_of(method));
  }
}

void add_class(Volume& volume, const ClassDefinition& definition) {
  const orv_sClassDef class_def{.Flags = definition.flags, .NumOfObjBodies = 1};
  const orv_tOid class_object =
      add(volume, {kClassHier, volume.vid}, definition.name, cdh_ClassIdToObjid(definition.cid).oix,
          orv_eClass_ClassDef, orv::bytes_of(class_def));

  // Attributes take the indexes 1 to `count`, so the next free one is `count + 1`: 4 for a class
  // with three.
  const auto count = static_cast<orv_tUInt32>(definition.attributes.size());
  orv_sObjBodyDef body_def{
      .NumOfParams = count, .Size = static_cast<orv_tUInt32>(definition.initial_body.size()), .NextAix = count + 1};
  orv::copy_text(body_def.StructName, definition.name);
  const orv_tOid body = add(volume, class_object, "RtBody", class_object.oix | kRuntimeBody, orv_eClass_ObjBodyDef,
                            orv::bytes_of(body_def));

  add_attributes(volume, body, definition);
  add_methods(volume, class_object, definition);
}

void add_type(Volume& volume, const TypeDefinition& definition) {
  const orv_tOid type = add(volume, {kTypeHier, volume.vid}, definition.name, cdh_TypeIdToObjid(definition.tid).oix,
                            orv_eClass_Type, orv::bytes_of(orv_sType{definition.base}));

  // A bit's body lies as a value's does.
  const orv_tCid cid = definition.base == orv_eType_Mask ? orv_eClass_Bit : orv_eClass_Value;
  for (const auto& [name, number] : definition.values) {
    orv_sValue value{.Value = number};
    orv::copy_text(value.Text, name);
    orv::copy_text(value.PgmName, name);
    add(volume, type, name, ++volume.last_index, cid, orv::bytes_of(value));
  }
}

}  // namespace

std::deque<Volume> class_volumes(const Classes& classes) {
  std::deque<Volume> volumes;

  // Incremented before use, so the first name gets the identity right after `orv_eType__`. A base
  // type is its own base, which is why `tid` is passed twice.
  orv_tTid tid = orv_eType__;
  for (const char* name : kBaseTypes) {
    ++tid;
    add_type(volume_of(volumes, tid), {name, tid, static_cast<orv_eType>(tid)});
  }
  for (const TypeDefinition& type : classes.types()) add_type(volume_of(volumes, type.tid), type);
  for (const auto& [cid, definition] : classes.all()) add_class(volume_of(volumes, cid), definition);
  return volumes;
}

}  // namespace standin
