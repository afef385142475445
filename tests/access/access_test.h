// The small plant that the tests of the access API share.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "access/gdh.h"
#include "db/gdb.h"
#include "messaging/qdb.h"
#include "tests/support/child_process.h"
#include "tests/support/node_test.h"

namespace test {

// The tests count on this layout: Speed at 0 and Gears at 4, with 4 bytes for each gear, 16 bytes
// in all.
struct Drive {
  orv_tFloat32 Speed;
  orv_tInt32 Gears[3];
};

struct Machine {
  orv_tString32 Label;
  orv_tFloat32 Value;
  orv_tInt32 State;
};

// Inherits by holding its superclass as the first member, so an offset within Machine is the same
// within Motor.
struct Motor {
  Machine Super;
  orv_tFloat32 value;  ///< Shadows `Super.Value`.
  orv_tUInt32 Serial;  ///< Constant.
  orv_tCastId CastMain;
  alignas(8) orv_tDisableAttr DisableMain;
  alignas(8) Drive Main;
  Drive Spares[2];
  orv_tRtdbRef Cell;  ///< Points at a float.
  orv_tTime Started;
  orv_tDeltaTime RunTime;
};

// The third level of Machine, Motor, Pump. Its Value hides both the motor's `value` and the
// machine's `Value`, since attribute names are compared without regard to case.
struct Pump {
  Motor Super;
  orv_tFloat32 Value;
  orv_tFloat32 Flow;
};

inline constexpr orv_tVid kTestClasses = 0x0901;
inline constexpr orv_tCid kDrive = orv::make_cid(kTestClasses, 1);
inline constexpr orv_tCid kMachine = orv::make_cid(kTestClasses, 2);
inline constexpr orv_tCid kMotor = orv::make_cid(kTestClasses, 3);
inline constexpr orv_tCid kPump = orv::make_cid(kTestClasses, 4);
inline constexpr orv_tCid kSpareClass = orv::make_cid(kTestClasses, 100);  ///< For a test's own use, and upwards.

inline constexpr orv_tVid kRoot = standin::Description::kDefaultNode;
inline constexpr orv_tVid kDynamic = 0x00010203;
// Lies in a volume that exists, at an index that the tests rely on being free.
inline constexpr orv_tOid kMissing{999, kRoot};

/// Holds Line-{Motor, Pump, Drive}, the alias "Twin" of the motor, and the empty dynamic volume "Dyn".
class AccessTest : public NodeTest {
 protected:
  // Only describes the plant. A test may add classes, types and mounts of its own before it calls
  // load().
  AccessTest() {
    define_classes();
    plant.add_volume("Dyn", kDynamic, orv_eClass_DynamicVolume);
    line = plant.add<orv_sPlantHier>("Line", {.oix = 44}).oid();
    motor = plant.add<Motor>("Line-Motor", {.oix = 45});
    pump = plant.add<Pump>("Line-Pump");
    drive = plant.add<Drive>("Line-Drive");
    twin = plant.add_alias("Twin", motor.oid());
  }

  /// No call, however it failed, may leave the lock taken.
  void TearDown() override { EXPECT_TRUE(!node || !gdb_LockOwned()); }

  // For names that must exist: a failure goes to check, together with the name. A test of a
  // refusal has to call the API itself.
  static orv_sAttrRef aref(const std::string& name) {
    orv_sAttrRef found{};
    standin::check(gdh_NameToAttrref(orv_cNOid, name.c_str(), &found), name);
    return found;
  }

  // A failed lookup gives a text instead of a status, so that a comparison with the expected name
  // fails and shows why.
  static std::string name_of(const orv_sAttrRef& aref, cdh_mName type = 0) {
    orv_tAName name;
    return orv::ok(gdh_AttrrefToName(&aref, name, sizeof name, type)) ? name : "(no name)";
  }

  static std::string name_of(orv_tOid oid, cdh_mName type = 0) { return name_of(cdh_ObjidToAref(oid), type); }

  // Hands back the status, for tests that expect a refusal. The first orv_cNOid is the identity
  // wished for, here none; a test that wants a certain one calls gdh_CreateObject directly.
  static orv_tStatus create(const std::string& name, orv_tOid* oid, orv_tCid cid = kDrive, unsigned size = 0) {
    return gdh_CreateObject(name.c_str(), cid, size, oid, orv_cNOid, 0, orv_cNOid);
  }

  // For a creation that the test merely needs and that must succeed.
  static orv_tOid created(const std::string& name, orv_tCid cid = kDrive, unsigned size = 0) {
    orv_tOid oid{};
    standin::check(create(name, &oid, cid, size), name);
    return oid;
  }

  /// Runs `body` in a process that attaches the node for itself.
  static ChildProcess other_process(const std::function<void()>& body) {
    return ChildProcess([&] {
      orv::messaging::drop_handle();
      standin::check(gdh_Init("other"), "gdh_Init");
      body();
    });
  }

  /// Takes over a list that a call allocated.
  template <class Entry>
  static std::vector<Entry> take(Entry* list, int count) {
    // Copies the entries before it frees the list, so the caller's pointer is dead afterwards and
    // a list can be taken only once. Pointers inside an entry are copied as they are. An empty
    // list may be null.
    std::vector<Entry> entries(list, list + count);
    std::free(list);
    return entries;
  }

  orv_tOid line;
  standin::Object<Motor> motor;
  standin::Object<Pump> pump;
  standin::Object<Drive> drive;
  orv_tOid twin;

 private:
  // ORV_MEMBER is given no more than a member's name, so each block calls its struct Body in a
  // scope of its own.
  void define_classes() {
    {
      using Body = Drive;
      plant.classes.define<Body>("Drive", kDrive).with({ORV_MEMBER(Speed), ORV_MEMBER(Gears)});
    }
    {
      using Body = Machine;
      plant.classes.define<Body>("Machine", kMachine).with({ORV_MEMBER(Label), ORV_MEMBER(Value), ORV_MEMBER(State)});
    }
    {
      using Body = Motor;
      // Attributes are listed by the API in the order given here, which the tests of class
      // definitions compare name by name.
      plant.classes.define<Body>("Motor", kMotor)
          .with({ORV_MEMBER(Super), ORV_MEMBER(value), ORV_MEMBER(Serial).flagged(orv_mAdef_constant),
                 ORV_MEMBER(CastMain).as(orv_eType_CastId), ORV_MEMBER(DisableMain).as(orv_eType_DisableAttr),
                 ORV_MEMBER(Main).flagged(orv_mAdef_castattr | orv_mAdef_disableattr), ORV_MEMBER(Spares),
                 ORV_MEMBER(Cell).pointing_to<orv_tFloat32>(), ORV_MEMBER(Started), ORV_MEMBER(RunTime)});
    }
    {
      using Body = Pump;
      plant.classes.define<Body>("Pump", kPump).with({ORV_MEMBER(Super), ORV_MEMBER(Value), ORV_MEMBER(Flow)});
    }
  }
};

}  // namespace test
