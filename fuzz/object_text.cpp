// Object text files, value texts and names, against a loaded node.

#include <algorithm>
#include <array>
#include <bit>
#include <optional>
#include <vector>

#include "access/gdh.h"
#include "db/lock.h"
#include "fuzz/input.h"
#include "standin/environment.h"
#include "standin/node.h"

namespace {

// The body of two classes: the plain "Part" and the system's Block.
struct Part {
  orv_tFloat32 Speed;
  orv_tInt16 Gears[3];
};

struct Unit {
  Part Super;
  Part Parts[2];
  char Label[8];
  orv_tOid Owner;
  orv_sAttrRef Source;
  orv_tRtdbRef Cell;
  orv_tTime Started;
  orv_tDeltaTime RunTime;
  orv_tInt64 Rest[1];  ///< Dynamic: it takes any index.
};

/// Holds "Line-Unit", "Line-Next", a Block, an alias and a mount.
class Plant {
 public:
  Plant() {
    define_classes();
    plant_.add<orv_sPlantHier>("Line");
    unit = plant_.add<Unit>("Line-Unit");
    next = plant_.add<Unit>("Line-Next");
    plant_.add<Part>("Block", {.cid = orv_eClass_Block});
    plant_.add<orv_sClass_Av>("Block-Level");
    plant_.add_alias("Twin", unit.oid());
    plant_.add_dynamic_mount("Late", "Line-Nothing");

    node_.emplace(plant_);
    // Must follow the start of the node, as the reference is made against the pool of the running
    // database. It leads back into the same object, to its own Speed.
    gdh_StoreRtdbPointer(&unit->Cell, &unit->Super.Speed);
  }

  standin::Object<Unit> unit;
  standin::Object<Unit> next;

 private:
  void define_classes() {
    {
      using Body = Part;
      // The inner scope lets Body name Part here and Unit below.
      plant_.classes.define<Body>("Part", 0x50008).with({ORV_MEMBER(Speed), ORV_MEMBER(Gears)});
      plant_.classes.define<Body>("Block", orv_eClass_Block);
    }
    using Body = Unit;
    plant_.classes.define<Body>("Unit", 0x50010)
        .with({ORV_MEMBER(Super), ORV_MEMBER(Parts), ORV_MEMBER(Label), ORV_MEMBER(Owner), ORV_MEMBER(Source),
               ORV_MEMBER(Cell).pointing_to<orv_tFloat32>(), ORV_MEMBER(Started), ORV_MEMBER(RunTime),
               ORV_MEMBER(Rest).flagged(orv_mAdef_dynamic)});
  }

  standin::PrivateDirectory directory_;
  standin::Description plant_;
  // Optional because the node can start only once the constructor has filled plant_. Declared
  // last, it is also destroyed first, before the description and the directory.
  std::optional<standin::Node> node_;
};

/// The sanitizers do not see into shared memory, so what a file must not reach is watched here.
void read_file(const Plant& plant, orv::ByteView input) {
  // The node outlives the run, so the body is kept here and put back at the end. Otherwise one
  // input's values would leak into the next, and a finding could not be repeated from its input
  // alone.
  const Unit before = *plant.unit;
  gdh_FReadObject(fuzz::InputFile(input).path(), &plant.unit.aref());
  // Cell holds a pool reference, which a text file must not be able to set.
  fuzz::expect(plant.unit->Cell == before.Cell);

  // Nothing here writes to "Line-Next", so each of its bytes must still be zero. A write that runs
  // out of "Line-Unit" may show up there.
  const auto neighbour = std::bit_cast<std::array<char, sizeof(Unit)>>(*plant.next);
  fuzz::expect(std::ranges::count(neighbour, 0) == sizeof(Unit));

  orv_sAttrRef whole = plant.unit.aref();
  // Whatever values the file left in the object, writing them out as text must succeed.
  fuzz::expect(orv::ok(gdh_FWriteObject("/dev/null", &whole)));
  *plant.unit = before;
}

void read_value(orv_eType type, const char* text) {
  // On the heap, where the sanitizers do notice a write beyond the 32 bytes.
  std::vector<char> value(32);
  if (orv::failed(gdh_AttrStringToValue(type, text, value.data(), value.size(), value.size()))) return;

  char written[16];
  int length = 0;
  // Any value that was accepted must also convert back, even with only 16 bytes to write to.
  fuzz::expect(orv::ok(gdh_AttrValueToString(type, type, value.data(), written, sizeof written, &length, nullptr)));
}

void look_up(const char* name, orv_tOid parent) {
  char data[sizeof(Unit)];
  gdh_GetObjectInfo(name, data, sizeof data);
  gdh_ClassNameToId(name, nullptr);

  orv_sAttrRef aref;
  if (orv::failed(gdh_NameToAttrref(parent, name, &aref))) return;

  orv_tAName found;
  // A reference that came from a name must have a full name in turn.
  fuzz::expect(orv::ok(gdh_AttrrefToName(&aref, found, sizeof found, orv::access::kFullName)));
  // Source and result are the same variable, so the conversion is also tried in place.
  gdh_AttrArefToObjectAref(&aref, &aref);
}

}  // namespace

void fuzz::run(orv::ByteView input) {
  static const Plant plant;
  read_file(plant, input);

  const std::string text = as_text(input);
  for (orv_tTid type = orv_eType_Boolean; type < orv_eType_; ++type)
    read_value(static_cast<orv_eType>(type), text.c_str());
  for (const orv_tOid parent : {orv_cNOid, plant.unit.oid()}) look_up(text.c_str(), parent);
  // Checked after all the calls, so a path that returned early with the database lock still held
  // is noticed.
  expect(!gdb_LockOwned());
}
