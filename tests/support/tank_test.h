// One small set of classes in two versions, and the fixture whose other node can have either.
#pragma once

#include <string>

#include "base/text.h"
#include "tests/support/network_test.h"

namespace test {

inline constexpr orv_tCid kStamp = orv::make_cid(0x0901, 1);
inline constexpr orv_tCid kGauge = orv::make_cid(0x0901, 2);
inline constexpr orv_tCid kTank = orv::make_cid(0x0901, 3);

/// The same in both versions.
struct Stamp {
  orv_tInt64 Serial;
  orv_tTime Made;
};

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
  if constexpr (std::is_same_v<Body, Tank>)
    tank.with({ORV_MEMBER(OnlyHere)});
  else
    tank.with({ORV_MEMBER(OnlyThere)});
}

class TankTest : public NetworkTest {
 protected:
  static constexpr orv_tOid kSource{5, 6};

  /// Gives the mill its version of the classes, and "Mill:Tank" with a value in every attribute that both have.
  template <class Body>
  standin::Object<Body> add_tank() {
    define_tank<Body>(mill.classes);
    if (!std::is_same_v<Body, Tank>) ++mill.class_version.tv_sec;

    auto tank = mill.add<Body>("Tank");
    fill(tank->Super, 1);
    fill(tank->Probes[0], 2);
    fill(tank->Probes[1], 3);
    orv::copy_text(tank->Label, "Water");
    for (int i = 0; i < 3; ++i) tank->Limits[i] = -100 * (i + 1);
    tank->Source = {kSource};
    if constexpr (!std::is_same_v<Body, Tank>) tank->Source.Flags = orv_mAttrRef_Object;
    tank->Built = {0x0102030405060708, {0x100000001, 999}};
    return tank;
  }

  /// The values differ with `number`, and survive every conversion.
  template <class Body>
  static void fill(Body& gauge, int number) {
    gauge.Range = -300 * number;
    gauge.Value = number + 0.5F;
    gauge.Mode = 200 + number;
    gauge.Total = number * 1000.25;
  }

  template <class Body>
  static bool is_filled(const Body& gauge, int number) {
    return gauge.Range == -300 * number && gauge.Value == number + 0.5F && gauge.Mode == 200 + number &&
           gauge.Total == number * 1000.25;
  }

  static orv_sAttrRef aref(const std::string& name) {
    orv_sAttrRef found{};
    standin::check(gdh_NameToAttrref(orv_cNOid, name.c_str(), &found), name);
    return found;
  }

  static orv_tStatus read(const std::string& name) {
    Tank room;
    return gdh_GetObjectInfo(name.c_str(), &room, sizeof room);
  }
};

}  // namespace test
