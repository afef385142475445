// Class definitions, written by naming the members of a body's C++ record, so that the two cannot drift apart:
//
//     using Body = Valve;
//     classes.define<Body>("Valve", kValve).with({ORV_MEMBER(Description), ORV_BOOLEAN(Open), ORV_MEMBER(Position)});
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "base/definitions.h"
#include "classes/identities.h"
#include "classes/signals.h"

struct orv_sMethodBinding;

/// The attribute for the member `name` of the record that `Body` names at that place. A record is an embedded object,
/// the superclass if it is named `Super`; an array of characters is a string.
#define ORV_MEMBER(name) standin::Attribute::of<decltype(Body::name)>(#name, offsetof(Body, name))

// The same, for the types that C++ cannot tell from a plain integer.
#define ORV_BOOLEAN(name) ORV_MEMBER(name).as(orv_eType_Boolean)
#define ORV_STATUS(name) ORV_MEMBER(name).as(orv_eType_Status)
#define ORV_MASK(name) ORV_MEMBER(name).as(orv_eType_Mask)

namespace standin {

/// Says what is wrong with a description, and names the object or class.
struct DescriptionError : std::runtime_error {
  DescriptionError(std::string_view subject, std::string_view fault)
      : std::runtime_error(std::string(subject) + ": " + std::string(fault)) {}
};

/// Whether the name parser takes `name` as it stands, as one segment of a name.
bool is_valid_segment(const std::string& name);

/// `name` as names are compared, which is without regard to case.
std::string in_upper_case(std::string name);

/// The flags of the classes whose objects the I/O serves as agents, racks or cards; a subclass inherits them.
inline constexpr orv_mClassDef kIoKinds = orv_mClassDef_IOAgent | orv_mClassDef_IORack | orv_mClassDef_IOCard;

/// The base type of a C++ type; 0 for a record that is none.
template <class T>
constexpr orv_tTid kTypeOf = std::is_enum_v<T> ? orv_tTid{orv_eType_Enum} : 0;
// clang-format off
template <> inline constexpr orv_tTid kTypeOf<orv_tChar> = orv_eType_Char;
template <> inline constexpr orv_tTid kTypeOf<orv_tInt8> = orv_eType_Int8;
template <> inline constexpr orv_tTid kTypeOf<orv_tInt16> = orv_eType_Int16;
template <> inline constexpr orv_tTid kTypeOf<orv_tInt32> = orv_eType_Int32;
template <> inline constexpr orv_tTid kTypeOf<orv_tInt64> = orv_eType_Int64;
template <> inline constexpr orv_tTid kTypeOf<orv_tUInt8> = orv_eType_UInt8;
template <> inline constexpr orv_tTid kTypeOf<orv_tUInt16> = orv_eType_UInt16;
template <> inline constexpr orv_tTid kTypeOf<orv_tUInt32> = orv_eType_UInt32;
template <> inline constexpr orv_tTid kTypeOf<orv_tUInt64> = orv_eType_UInt64;
template <> inline constexpr orv_tTid kTypeOf<orv_tFloat32> = orv_eType_Float32;
template <> inline constexpr orv_tTid kTypeOf<orv_tFloat64> = orv_eType_Float64;
template <> inline constexpr orv_tTid kTypeOf<orv_tOid> = orv_eType_Objid;
template <> inline constexpr orv_tTid kTypeOf<orv_tRid> = orv_eType_RefId;
template <> inline constexpr orv_tTid kTypeOf<orv_sAttrRef> = orv_eType_AttrRef;
template <> inline constexpr orv_tTid kTypeOf<orv_tTime> = orv_eType_Time;
template <> inline constexpr orv_tTid kTypeOf<orv_tDeltaTime> = orv_eType_DeltaTime;
template <std::size_t kSize> inline constexpr orv_tTid kTypeOf<char[kSize]> = orv_eType_String;
// clang-format on

struct Attribute {
  std::string name;
  orv_tUInt32 offset = 0;
  orv_tUInt32 size = 0;  ///< Of all elements; for a pointer attribute, of the values that it points at.
  orv_tUInt32 elements = 1;
  orv_mAdef flags = 0;
  orv_tTid type = 0;                      ///< A base type or a class.
  orv_tTid type_ref = 0;                  ///< The same, or an enumeration or mask type.
  std::optional<std::type_index> record;  ///< The C++ type of an embedded object, whose class is looked up by it.

  template <class Member>
  static Attribute of(std::string name, std::size_t offset) {
    constexpr bool kArray = std::is_array_v<Member> && kTypeOf<Member> != orv_eType_String;
    using Element = std::conditional_t<kArray, std::remove_extent_t<Member>, Member>;

    Attribute attribute{std::move(name), static_cast<orv_tUInt32>(offset), sizeof(Member)};
    attribute.type = attribute.type_ref = kTypeOf<Element>;
    if constexpr (kTypeOf<Element> == 0) attribute.record = typeid(Element);
    if constexpr (kArray) {
      attribute.elements = std::extent_v<Member>;
      attribute.flags = orv_mAdef_array;
    }
    return attribute;
  }

  /// With another base type, and optionally an enumeration or mask type over it.
  Attribute as(orv_eType base, orv_tTid named = 0) const;

  /// As an object of class `cid`, for a record that several classes share.
  Attribute of_class(orv_tCid cid) const;

  Attribute flagged(orv_mAdef more) const;

  /// As a pointer attribute: the member is an `orv_tRtdbRef`, or an array of them.
  template <class Value>
  Attribute pointing_to() const {
    Attribute pointer = as(static_cast<orv_eType>(kTypeOf<Value>)).flagged(orv_mAdef_pointer);
    pointer.size = elements * sizeof(Value);
    return pointer;
  }
};

class Classes;

struct ClassDefinition {
  std::string name;
  orv_tCid cid;
  std::vector<std::uint8_t> initial_body;  ///< What a described object starts with. Its size is the class's.
  orv_mClassDef flags = 0;
  std::vector<Attribute> attributes;                         ///< By rising offset.
  std::vector<std::pair<std::string, std::string>> methods;  ///< "IoCardRead" and its `MethodName`.
  const Classes* classes;

  /// Adds attributes, in any order. The classes of embedded objects must be defined already: their initial values are
  /// taken over, and a subclass is the same kind of I/O object as its superclass.
  ClassDefinition& with(std::vector<Attribute> more);

  ClassDefinition& flagged(orv_mClassDef more);

  /// Binds `action`, such as "IoCardRead", to the entry of that name in the method tables' row `row` (by default the
  /// class's own name), and makes the class that kind of I/O object. Throws for a name that is none of the fifteen
  /// actions, as "IoCardread" is.
  ClassDefinition& method(const std::string& action, const std::string& row = {});

  /// Binds every action of a driver's method list, such as `orv_gPb_Ai_IoMethods`.
  ClassDefinition& driven_by(const orv_sMethodBinding* list, const std::string& row = {});

  template <class Body, class Member>
  ClassDefinition& initially(Member Body::*member, std::type_identity_t<Member> value) {
    if (sizeof(Body) > initial_body.size()) {
      throw DescriptionError(name, "its body has " + std::to_string(initial_body.size()) +
                                       " bytes, fewer than its record's " + std::to_string(sizeof(Body)));
    }
    reinterpret_cast<Body*>(initial_body.data())->*member = value;
    return *this;
  }
};

/// An enumeration or a mask type.
struct TypeDefinition {
  std::string name;
  orv_tTid tid;
  orv_eType base;  ///< `orv_eType_Enum` or `orv_eType_Mask`.
  std::vector<std::pair<std::string, orv_tInt32>> values;
};

/// The classes and types of a node. A class identity names its class volume, so those need no describing.
class Classes {
 public:
  Classes() = default;
  Classes(const Classes&) = delete;
  Classes& operator=(const Classes&) = delete;

  /// The first class defined with a record is the one that the record stands for.
  template <class Body>
  ClassDefinition& define(std::string name, orv_tCid cid) {
    static_assert(std::is_trivially_copyable_v<Body>);
    ClassDefinition& definition = define(std::move(name), cid, sizeof(Body));
    by_record_.emplace(typeid(Body), cid);
    return definition;
  }
  ClassDefinition& define(std::string name, orv_tCid cid, std::size_t size);

  /// Defines a subclass of Bi or Bo whose body is the `orv::BlockSignal` `Body`.
  template <class Body>
  ClassDefinition& define_block_signal(std::string name, orv_tCid cid) {
    using Value = std::remove_extent_t<decltype(Body::InitialValue)>;
    ClassDefinition& definition =
        define<Body>(std::move(name), cid)
            .with({ORV_MEMBER(Super), ORV_MEMBER(ActualValue).template pointing_to<Value>(), ORV_MEMBER(InitialValue)});
    return definition.initially(&decltype(Body::Super)::Size, sizeof(Body::InitialValue));
  }

  /// Throws for an identity that is not a type's or that a base type or another definition has.
  void define_type(TypeDefinition type);

  const ClassDefinition* find(orv_tCid cid) const;
  const ClassDefinition* find(std::type_index record) const;

  const std::map<orv_tCid, ClassDefinition>& all() const { return classes_; }
  const std::vector<TypeDefinition>& types() const { return types_; }

 private:
  std::map<orv_tCid, ClassDefinition> classes_;
  std::map<std::type_index, orv_tCid> by_record_;
  std::vector<TypeDefinition> types_;
};

/// The attributes of a `plc_sTimer` that lies at `offset` in a body.
std::vector<Attribute> timer_attributes(std::size_t offset);

/// Defines the classes of `src/classes`. So that an object works as described, input channels start with
/// `ConversionOn`, supervisions with `DetectOn`, `AlarmCheck` and `DetectCheck`, and a PlcThread with the PLC's
/// `IoProcess`; everything else starts as zero.
void define_standard_classes(Classes& classes);

}  // namespace standin
