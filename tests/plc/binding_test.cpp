/*
 * Binds rows of a reference table with plc_rtdbref and checks which memory each pointer ends up
 * at. Reads of signals lead into the thread's own copy of the signal areas, writes bypass that
 * copy, and whole objects are bound to their body in place. Plant objects are added before
 * prepare(), and bind() then runs a table of one row. A row that cannot be bound gets a null
 * pointer and, unless its signal is merely disabled, a log line, while the call as a whole still
 * succeeds.
 */
#include <memory>

#include "db/gdb.h"
#include "tests/plc/plc_test.h"
#include "tests/support/network_test.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

class Binding : public PlcTest {
 protected:
  // The pointer starts out pointing at itself, so a null result must have been written by the
  // call. The empty second row ends the table. Success is expected even for a refused row, because
  // a failing row does not change the returned status.
  void* bind(const orv_sAttrRef& aref, orv_tCid cid, plc_eUse use, orv_tUInt32 size = 4, orv_tUInt32 offset = 0) {
    void* pointer = &pointer;
    const plc_t_rtdbref table[] = {{&pointer, aref, cid, size, use, offset}, {}};
    EXPECT_EQ(plc_rtdbref(table, &thread), PLC__SUCCESS);
    return pointer;
  }

  static orv_sAttrRef aref_of(const std::string& name) {
    orv_sAttrRef aref{};
    standin::check(gdh_NameToAttrref(orv_cNOid, name.c_str(), &aref), name);
    return aref;
  }

  // Takes two steps: the attribute holds a reference and not the value, and that reference is then
  // translated to an address. The name must therefore be that of the attribute, such as
  // Ai2.ActualValue, and not that of the signal.
  static void* shared_cell(const std::string& name) {
    const orv_sAttrRef aref = aref_of(name);
    void* slot = nullptr;
    gdh_AttrRefToPointer(&aref, &slot);
    return gdh_TranslateRtdbPointer(*static_cast<orv_tRtdbRef*>(slot));
  }

  static void* byte_of(const plc_sDlink& area, std::size_t offset) { return &area.as<std::byte>()[offset]; }

  TestThread& thread = add_thread("A");
};

TEST_F(Binding, ReadsFromTheThreadsCopyAndWritesToTheSharedCell) {
  const plc_sArea& copy = thread.copy;
  const struct {
    std::string name;
    orv_tCid cid;
    const plc_sDlink& area;
    std::size_t offset;  ///< Of the second signal.
  } kinds[] = {
      {"Ai", orv_eClass_Ai, copy.ai_a, 4},     {"Ao", orv_eClass_Ao, copy.ao_a, 4},
      {"Av", orv_eClass_Av, copy.av_a, 4},     {"Di", orv_eClass_Di, copy.di_a, 4},
      {"Do", orv_eClass_Do, copy.do_a, 4},     {"Dv", orv_eClass_Dv, copy.dv_a, 4},
      {"Ii", orv_eClass_Ii, copy.ii_a, 4},     {"Io", orv_eClass_Io, copy.io_a, 4},
      {"Iv", orv_eClass_Iv, copy.iv_a, 4},     {"Sv", orv_eClass_Sv, copy.sv_a, 80},
      {"ATv", orv_eClass_ATv, copy.atv_a, 32}, {"DTv", orv_eClass_DTv, copy.dtv_a, 16},
  };
  for (const auto& kind : kinds) {
    // Two signals of each kind are needed: the first lands at offset 0, where a lost index would
    // go unnoticed, and the second lands one element further, at byte 4 for an Ai and byte 80 for
    // an Sv.
    for (const char* number : {"1", "2"}) plant.add<char>(kind.name + number, {.cid = kind.cid});
  }
  prepare();

  for (const auto& kind : kinds) {
    const orv_sAttrRef signal = aref_of(kind.name + "2");
    EXPECT_EQ(bind(signal, kind.cid, plc_eUse_Read), byte_of(kind.area, kind.offset)) << kind.name;
    EXPECT_EQ(bind(signal, kind.cid, plc_eUse_Write), shared_cell(kind.name + "2.ActualValue")) << kind.name;
  }
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Binding, ChoosesBetweenACountersTwoValues) {
  plant.add<orv_sClass_Co>("First");
  const orv_sAttrRef counter = plant.add<orv_sClass_Co>("Counter").aref();
  prepare();

  // This is the second counter, so it lies at byte 4 in both areas: ca_a holds the absolute values
  // and co_a the raw ones. Use value 4 leads to the shared cell of the raw value.
  EXPECT_EQ(bind(counter, orv_eClass_Co, plc_eUse_Read), byte_of(thread.copy.ca_a, 4));
  EXPECT_EQ(bind(counter, orv_eClass_Co, plc_eUse_ReadRaw), byte_of(thread.copy.co_a, 4));
  EXPECT_EQ(bind(counter, orv_eClass_Co, plc_eUse_Write), shared_cell("Counter.AbsValue"));
  EXPECT_EQ(bind(counter, orv_eClass_Co, plc_eUse{4}), shared_cell("Counter.RawValue"));
}

TEST_F(Binding, FindsBlocksByTheirByteOffset) {
  using Input = orv::BlockSignal<orv_sClass_Bi, orv_tInt32, 4>;
  using Output = orv::BlockSignal<orv_sClass_Bo, orv_tInt32, 2>;
  const orv_tCid input = plant.classes.define_block_signal<Input>("BiInt4", 0x00100008).cid;
  const orv_tCid output = plant.classes.define_block_signal<Output>("BoInt2", 0x00100010).cid;
  plant.add<Input>("In1");
  plant.add<Input>("In2");
  plant.add<Output>("Out");
  prepare();

  // An Input block takes 4 x 4 = 16 bytes, so In2 starts at byte 16, and the row's own offset of 4
  // leads to byte 20.
  EXPECT_EQ(bind(aref_of("In2.ActualValue"), input, plc_eUse_Read, 4, 4), byte_of(thread.copy.bi_a, 20));
  EXPECT_EQ(bind(aref_of("Out.ActualValue"), output, plc_eUse_Read, 8), thread.copy.bo_a.p);
  // Element 1 lies 4 bytes into the block. Blocks are written in the process's base area and not
  // through a reference in the object, as single signals are.
  EXPECT_EQ(bind(aref_of("Out.ActualValue[1]"), output, plc_eUse_Write), byte_of(process.base.bo_a, 4));

  // A block is bound by its ActualValue. Naming the object itself ends in a search for a
  // ValueIndex attribute, which this class does not have.
  EXPECT_EQ(bind(aref_of("In2"), input, plc_eUse_Read), nullptr);
  EXPECT_THAT(log.lines(),
              ElementsAre(testing::MatchesRegex("E plc_GetObjectAttrValue object .*ValueIndex\n.*NOATTR.*")));
}

TEST_F(Binding, ReachesIntoComponentsAndPassesOverWhatIsDisabled) {
  struct Body {
    orv_sClass_Iv Speed;
    orv_tDisableAttr DisableOption;
    orv_sClass_Av Option;
  };
  plant.classes.define<Body>("Drive", 0x00100008)
      .with({ORV_MEMBER(Speed), ORV_MEMBER(DisableOption), ORV_MEMBER(Option).flagged(orv_mAdef_disableattr)});
  const auto drive = plant.add<Body>("Drive");
  // Set before prepare(), so the option is already disabled at that point.
  drive->DisableOption = 1;
  plant.add<orv_sClass_Av>("Other");  // Given the place at which the disabled signal's index points.
  prepare();

  EXPECT_EQ(bind(drive.aref(), 0x00100008, plc_eUse_Object, sizeof(Body)), &*drive);
  EXPECT_EQ(bind(aref_of("Drive.Speed"), orv_eClass_Iv, plc_eUse_Write), shared_cell("Drive.Speed.ActualValue"));
  // A disabled component yields null without a log line: it is a valid configuration and not an
  // error.
  EXPECT_EQ(bind(aref_of("Drive.Option"), orv_eClass_Av, plc_eUse_Read), nullptr);
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Binding, SubscribesToWhatIsNotLocal) {
  prepare();
  const orv_sAttrRef remote = cdh_ObjidToAref({7, 0x00010103});
  const orv_sAttrRef remote_counter = cdh_ObjidToAref({8, 0x00010103});

  EXPECT_NE(bind(remote, orv_eClass_Iv, plc_eUse_Read), nullptr);
  EXPECT_NE(bind(remote_counter, orv_eClass_Co, plc_eUse_Read), nullptr);
  // This row is 8 bytes long and its subscription starts at RawValue, whereas the 4-byte read
  // above starts at AbsValue.
  EXPECT_NE(bind(remote_counter, orv_eClass_Co, plc_eUse_Write, 8), nullptr);

  std::vector<std::pair<orv_tUInt32, orv_tUInt32>> subscribed;
  for (const sub_sClient* client : orv::shm::members(gdbroot->pool, &gdbroot->no_node->subc_lh, &sub_sClient::subc_ll))
    subscribed.emplace_back(client->aref.Offset, client->aref.Size);
  EXPECT_THAT(subscribed, testing::UnorderedElementsAre(testing::Pair(offsetof(orv_sClass_Iv, ActualValue), 4),
                                                        testing::Pair(offsetof(orv_sClass_Co, AbsValue), 4),
                                                        testing::Pair(offsetof(orv_sClass_Co, RawValue), 8)));
}

TEST_F(Binding, LogsARowThatFailsAndGoesOn) {
  const auto locked = plant.add<orv_sClass_Iv>("Locked", {.oix = 21});
  const auto unplaced = plant.add<orv_sClass_Iv>("Unplaced", {.oix = 22});
  prepare();
  // Both objects are changed after prepare(): Locked can no longer be linked directly, and
  // Unplaced loses the reference to its shared cell.
  gdh_SetObjectReadOnly(locked.oid());
  unplaced->ActualValue = 0;

  // The pointers start out non-null, so a null shows that the row was refused. The last row shows
  // that the table is worked through to its end after three failures; it can be bound because an
  // object row needs the body and not the shared cell.
  void* pointers[4] = {pointers, pointers, pointers, pointers};
  const plc_t_rtdbref table[] = {{&pointers[0], locked.aref(), orv_eClass_Iv, 4, plc_eUse_Object},
                                 {&pointers[1], locked.aref(), orv_eClass_Iv, 4, plc_eUse_Read},
                                 {&pointers[2], unplaced.aref(), orv_eClass_Iv, 4, plc_eUse_Write},
                                 {&pointers[3], unplaced.aref(), orv_eClass_Iv, 4, plc_eUse_Object},
                                 {}};
  EXPECT_EQ(plc_rtdbref(table, &thread), PLC__SUCCESS);

  EXPECT_THAT(pointers, ElementsAre(nullptr, nullptr, nullptr, &*unplaced));
  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("E plc_RefObjidAttr object 0.1.1.2:21, %GDH-"),
                                       StartsWith("E plc_GetObjectAttrValue object 0.1.1.2:21.ValueIndex\n"),
                                       StartsWith("E plc_RefObjidAttr(oid:0.1.1.2:22,aname:ActualValue) , %GDH-")));
}

TEST_F(Binding, RefusesARowThatNamesNothingOrASignalOfAnotherClass) {
  plant.add_volume("Work", 0x00010201, orv_eClass_DynamicVolume);
  const orv_sAttrRef input = plant.add<orv_sClass_Ai>("In", {.oix = 21}).aref();
  // Puts an element at index 0 of the Av area. In has index 0 among the Ai, so its index alone
  // would pass for a valid Av, and only the class tells them apart.
  plant.add<orv_sClass_Av>("Value");
  prepare();

  const struct {
    orv_sAttrRef aref;
    orv_tCid cid;
    plc_eUse use;
    const char* line;
  } rows[] = {
      {cdh_ObjidToAref({99, 0x00010102}), orv_eClass_Iv, plc_eUse_Read,
       "E plc_rtdbref object 0.1.1.2:99, %GDH-E-NOSUCHOBJ, no such object exists"},
      {cdh_ObjidToAref({99, 0x00010102}), orv_eClass_Iv, plc_eUse_Object,
       "E plc_rtdbref object 0.1.1.2:99, %GDH-E-NOSUCHOBJ, no such object exists"},
      {cdh_ObjidToAref({99, 0x00010201}), orv_eClass_Dv, plc_eUse_Write,
       "E plc_rtdbref object 0.1.2.1:99, %GDH-E-NOSUCHOBJ, no such object exists"},
      {orv_sAttrRef{}, orv_eClass_Iv, plc_eUse_Write,
       "E plc_rtdbref object 0.0.0.0:0, %GDH-E-NOSUCHOBJ, no such object exists"},
      {input, orv_eClass_Av, plc_eUse_Read, "E plc_rtdbref object 0.1.1.2:21 of class Ai bound as Av"},
      {input, orv_eClass_Av, plc_eUse_Write, "E plc_rtdbref object 0.1.1.2:21 of class Ai bound as Av"},
      {input, orv_eClass_Co, plc_eUse_ReadRaw, "E plc_rtdbref object 0.1.1.2:21 of class Ai bound as Co"},
      {input, orv_eClass_Av, plc_eUse_Object, "E plc_rtdbref object 0.1.1.2:21 of class Ai bound as Av"},
  };
  for (const auto& row : rows) {
    log.clear();
    EXPECT_EQ(bind(row.aref, row.cid, row.use), nullptr) << row.line;
    EXPECT_THAT(log.lines(), ElementsAre(row.line));
  }
}

TEST_F(Binding, RefusesAnObjectOfAnotherClassOrSmallerThanItsRecord) {
  struct Body {
    orv_tBoolean Active;
    plc_sTimer Timer;
  };
  constexpr orv_tCid kPulse = 0x00100008;
  plant.classes.define<Body>("Pulse", kPulse).with({ORV_BOOLEAN(Active)});
  const orv_sAttrRef pulse = plant.add<Body>("Rest", {.oix = 21}).aref();
  const orv_sAttrRef value = plant.add<orv_sClass_Av>("Value", {.oix = 22}).aref();
  prepare();

  const struct {
    orv_sAttrRef aref;
    orv_tCid cid;
    orv_tUInt32 size;
    const char* line;
  } rows[] = {
      {pulse, kPulse, sizeof(Body) + 4,
       "E plc_RefObjidAttr object 0.1.1.2:21, %GDH-E-SIZE, reference outsize object body"},
      {value, kPulse, sizeof(Body), "E plc_rtdbref object 0.1.1.2:22 of class Av bound as Pulse"},
  };
  for (const auto& row : rows) {
    log.clear();
    EXPECT_EQ(bind(row.aref, row.cid, plc_eUse_Object, row.size), nullptr) << row.line;
    EXPECT_THAT(log.lines(), ElementsAre(row.line));
  }
  // With orv_cNCid as the row's class the classes are not compared. A size equal to the whole body
  // is accepted, including Timer, which is not declared as an attribute; four bytes more were
  // refused above.
  EXPECT_NE(bind(pulse, orv_cNCid, plc_eUse_Object, sizeof(Body)), nullptr);
}

TEST_F(Binding, TakesASubclassOfTheRowsClassAndAPulseOutputAsADigitalOne) {
  struct Body {
    orv_sClass_Iv Super;
    orv_tInt32 Limit;
  };
  plant.classes.define<Body>("CountedIv", 0x00100008).with({ORV_MEMBER(Super), ORV_MEMBER(Limit)});
  // Takes index 0, so that Counted, although of a subclass, must come second in the same Iv area,
  // at byte 4. Valve does the same for Pulse, a Po that is placed among the Do signals.
  plant.add<orv_sClass_Iv>("First");
  const auto counted = plant.add<Body>("Counted");
  plant.add<orv_sClass_Do>("Valve");
  const auto pulse = plant.add<orv_sClass_Po>("Pulse");
  prepare();

  EXPECT_EQ(bind(counted.aref(), orv_eClass_Iv, plc_eUse_Read), byte_of(thread.copy.iv_a, 4));
  EXPECT_EQ(bind(counted.aref(), orv_eClass_Iv, plc_eUse_Write), shared_cell("Counted.ActualValue"));
  EXPECT_EQ(bind(pulse.aref(), orv_eClass_Do, plc_eUse_Read), byte_of(thread.copy.do_a, 4));
  EXPECT_EQ(bind(pulse.aref(), orv_eClass_Do, plc_eUse_Write), shared_cell("Pulse.ActualValue"));
  EXPECT_THAT(log.lines(), IsEmpty());
}

TEST_F(Binding, CreatesAnObjectThatIsMissingAndLinksOneThatIsThere) {
  plant.add_volume("Work", 0x00010201, orv_eClass_DynamicVolume);
  prepare();

  void* created = nullptr;
  void* found = nullptr;
  orv_tSubid sid{};
  orv_tOid oid{};
  plc_GetPointerToObject(&created, "Work:Scratch", &sid, &oid, orv_eClass_PlantHier, 80);
  plc_GetPointerToObject(&found, "Work:Scratch", &sid, &oid, orv_eClass_PlantHier, 80);
  EXPECT_NE(created, nullptr);
  EXPECT_EQ(found, created);
  EXPECT_EQ(oid.vid, 0x00010201U);

  // These three calls leave only two log lines: a single one for Static, although it is tried with
  // size 80 and with size 0, and one for the name that contains a blank.
  plc_GetPointerToObject(&found, "Static", &sid, &oid, orv_eClass_PlantHier, 80);
  plc_GetPointerToObject(&found, "Static", &sid, &oid, orv_eClass_PlantHier, 0);
  plc_GetPointerToObject(&found, "a b", &sid, &oid, orv_eClass_PlantHier, 80);
  EXPECT_THAT(log.lines(), ElementsAre(StartsWith("E Creating object (Static), "),
                                       StartsWith("E Getting pointer to object (a b), ")));
}

class RemoteBinding : public NetworkTest {};

TEST_F(RemoteBinding, RefusesAnotherNodesSignalOfAnotherClass) {
  mill.add<orv_sClass_Ai>("In", {.oix = 21});
  connect();

  const auto bound = in_client([] {
    // The client's log is captured and checked inside the lambda; all that it hands back is
    // whether each pointer was set.
    const LogCapture own_log;
    orv_sAttrRef input{};
    standin::check(gdh_NameToAttrref(orv_cNOid, "Mill:In", &input), "Mill:In");

    void* pointers[2] = {pointers, pointers};
    // The same signal is bound twice, as its own class and as another, so nothing but the class
    // can cause the refusal.
    const plc_t_rtdbref table[] = {{&pointers[0], input, orv_eClass_Ai, 4, plc_eUse_Read},
                                   {&pointers[1], input, orv_eClass_Av, 4, plc_eUse_Read},
                                   {}};
    const auto thread = std::make_unique<plc_sThread>();
    EXPECT_EQ(plc_rtdbref(table, thread.get()), PLC__SUCCESS);
    EXPECT_THAT(own_log.lines(), ElementsAre("E plc_rtdbref object 0.1.1.3:21 of class Ai bound as Av"));
    return std::array{pointers[0] != nullptr, pointers[1] != nullptr};
  });
  EXPECT_THAT(bound, ElementsAre(true, false));
}

}  // namespace
}  // namespace test
