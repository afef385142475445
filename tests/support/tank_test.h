// The fixture whose other node can have either version of the tank's classes.
#pragma once

#include <string>

#include "base/text.h"
#include "tests/support/network_test.h"
#include "tests/support/tank_classes.h"

namespace test {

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
    return in_client([&] {
      orv_sAttrRef found{};
      standin::check(gdh_NameToAttrref(orv_cNOid, name.c_str(), &found), name);
      return found;
    });
  }

  static orv_tStatus read(const std::string& name) {
    return in_client([&] {
      Tank room;
      return gdh_GetObjectInfo(name.c_str(), &room, sizeof room);
    });
  }
};

}  // namespace test
