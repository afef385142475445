// One small set of classes in two versions.
#pragma once

#include "standin/class_definition.h"

namespace test {

// Both versions use these same ids, so only the bodies and the class version tell them apart.
inline constexpr orv_tCid kStamp = orv::make_cid(0x0901, 1);
inline constexpr orv_tCid kGauge = orv::make_cid(0x0901, 2);
inline constexpr orv_tCid kTank = orv::make_cid(0x0901, 3);

/// The same in both versions.
struct Stamp {
  orv_tInt64 Serial;
  orv_tTime Made;
};

// With natural alignment `Value` is at byte 4 here and at byte 0 in `OtherGauge`, so a plain copy
// of bytes between the versions would give wrong values.
struct Gauge {
  orv_tInt16 Range;
  orv_tFloat32 Value;
  orv_tUInt8 Mode;
  orv_tFloat64 Total;
};

struct Tank {
  Gauge Super;
  orv_tString16 Label;
  Gauge Probes[3];
  orv_tInt32 Limits[4];
  orv_tRtdbRef Cells[2];
  orv_tOid Source;
  orv_tFloat32 Kind;
  Stamp Built;
  orv_tUInt32 OnlyHere;

  using Cell = orv_tFloat32;
};

// In the other version everything has moved, most has changed type, and the arrays are shorter.

struct OtherGauge {
  // A value that has to survive both ways must fit the narrower type of each pair: 16 bits for
  // `Range`, 8 for `Mode`, and a 32-bit float for `Value` and `Total`.
  orv_tFloat64 Value;
  orv_tInt32 Range;
  orv_tFloat32 Total;
  orv_tUInt16 Mode;
};

struct OtherTank {
  enum class Kinds : orv_tInt32 {};

  orv_tInt64 OnlyThere;
  Stamp Built;
  orv_tInt16 Limits[3];
  OtherGauge Probes[2];
  orv_tString8 Label;
  orv_sAttrRef Source;
  Kinds Kind;
  OtherGauge Super;
  orv_tRtdbRef Cells[2];

  using Cell = orv_tFloat64;
};

// `TankBody` selects the version, and the gauge's body follows from the type of its `Super`.
template <class TankBody>
void define_tank(standin::Classes& classes) {
  {
    using Body = Stamp;
    classes.define<Body>("Stamp", kStamp).with({ORV_MEMBER(Serial), ORV_MEMBER(Made)});
  }
  {
    using Body = decltype(TankBody::Super);
    classes.define<Body>("Gauge", kGauge)
        .with({ORV_MEMBER(Range), ORV_MEMBER(Value), ORV_MEMBER(Mode), ORV_MEMBER(Total)});
  }
  using Body = TankBody;
  standin::ClassDefinition& tank =
      classes.define<Body>("Tank", kTank)
          .with({ORV_MEMBER(Super), ORV_MEMBER(Label), ORV_MEMBER(Probes), ORV_MEMBER(Limits), ORV_MEMBER(Source),
                 ORV_MEMBER(Cells).template pointing_to<typename Body::Cell>(), ORV_MEMBER(Kind), ORV_MEMBER(Built)});
  // Each version has one attribute that the other lacks. `if constexpr` drops the branch whose
  // member does not exist in `Body`, which would not compile.
  if constexpr (std::is_same_v<Body, Tank>)
    tank.with({ORV_MEMBER(OnlyHere)});
  else
    tank.with({ORV_MEMBER(OnlyThere)});
}

}  // namespace test
