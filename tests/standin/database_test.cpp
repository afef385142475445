#include "standin/database.h"

#include <string>

#include <gtest/gtest.h>

#include "db/root.h"
#include "io/io.h"
#include "io/methods.h"
#include "plc/areas.h"
#include "plc/binding.h"
#include "tests/support/node_test.h"

namespace {

using StandinDatabase = test::NodeTest;

struct Rack {
  orv_tString80 Description;
};

struct Card {
  io_mProcess Process;
  orv_tOid ThreadObject;
};

using Texts = orv::BlockSignal<orv_sClass_Bi, orv_tString8, 3>;

orv_tStatus do_nothing(io_tCtx, io_sAgent*, io_sRack*, io_sCard*) { return IO__SUCCESS; }

constexpr orv_sMethodBinding kCardMethods[] = {{"IoCardInit", do_nothing}, {"IoCardRead", do_nothing}, {}};

/// Links `object` as a program binds an object that it names by identity.
orv_tStatus bind_object(orv_tCid cid, orv_tOid object) {
  void* address = nullptr;
  const plc_t_rtdbref row{.Pointer = &address, .AttrRef = cdh_ObjidToAref(object), .ObjType = cid};
  return plc_RefObjidAttr(true, cid, row.AttrRef, &row, "");
}

TEST_F(StandinDatabase, SizesTheTableOfLinksForWhatTheStartLinks) {
  {
    using Body = Rack;
    plant.classes.define<Body>("Rack", 0xfaf00010).with({ORV_MEMBER(Description)}).flagged(orv_mClassDef_IORack);
  }
  {
    using Body = Card;
    plant.classes.define<Body>("Card", 0xfaf00008)
        .with({ORV_MASK(Process), ORV_MEMBER(ThreadObject)})
        .driven_by(kCardMethods);
  }
  plant.classes.define_block_signal<Texts>("Texts", 0xfaf10008);
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  const auto thread = plant.add<orv_sClass_PlcThread>("Node-Plc-Control", {.oix = 10});
  const auto level = plant.add<orv_sClass_Av>("Level", {.oix = 11});
  plant.add<Rack>("Node-Rack");
  const auto card = plant.add<Card>("Node-Rack-Card");
  card->Process = io_mProcess_Plc;
  card->ThreadObject = thread.oid();
  for (int i = 0; i < 2000; ++i) {
    const auto input = plant.add<orv_sClass_Di>("Input" + std::to_string(i));
    plant.connect(input, plant.add<orv_sClass_ChanDi>("Node-Rack-Card-Channel" + std::to_string(i)));
  }
  plant.add<Texts>("Text");

  start();

  // The node's agent; the system volume's object, whose index a program knows, and the mount of it; the rack, the
  // card and its channels; the signals; the PLC process's areas; and the thread and the level, which the program binds.
  constexpr orv_tUInt32 kLinks = 1 + 2 + 2 + 2000 + 2002 + 32 + 2;
  EXPECT_EQ(gdbroot->db->eval_init.subClients, kLinks);

  // The rest of a start: the thread's I/O, and a program that links its process's areas and binds its objects.
  io_tCtx io = nullptr;
  ASSERT_EQ(io_init(io_mProcess_Plc, thread.oid(), &io, 0, 0.1F), IO__SUCCESS);
  plc_sProcess process{.IOHandler = io_handler};
  ASSERT_EQ(orv::plc::link_io_base_areas(&process), PLC__SUCCESS);
  ASSERT_EQ(bind_object(orv_eClass_PlcThread, thread.oid()), PLC__SUCCESS);
  ASSERT_EQ(bind_object(orv_eClass_Av, level.oid()), PLC__SUCCESS);

  const orv_tUInt32 made = gdbroot->db->subc_ht.entries;
  EXPECT_GE(made, 3 + 2000 + 2000 + 2)
      << "the agent, rack and card, the channels and signals, the thread and the level";
  EXPECT_LE(made, gdbroot->db->eval_init.subClients);
  EXPECT_EQ(io_close(io), IO__SUCCESS);
}

}  // namespace

const orv_sClassBinding orv_gUser_IoUserClassMethods[] = {{"Card", kCardMethods}, {}};
