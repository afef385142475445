#include "standin/database.h"

#include <string>

#include <gtest/gtest.h>

#include "db/root.h"
#include "tests/support/node_test.h"

namespace {

using StandinDatabase = test::NodeTest;

struct Card {
  orv_tUInt32 Process;
};

using Texts = orv::BlockSignal<orv_sClass_Bi, orv_tString8, 3>;

TEST_F(StandinDatabase, SizesTheTableOfLinksForWhatTheStartLinks) {
  {
    using Body = Card;
    plant.classes.define<Body>("Card", 0xfaf00008).with({ORV_MEMBER(Process)}).flagged(orv_mClassDef_IOCard);
  }
  plant.classes.define_block_signal<Texts>("Texts", 0xfaf10008);
  plant.add<Card>("Node-Card");
  for (int i = 0; i < 1000; ++i) plant.add<orv_sClass_ChanDi>("Node-Card-Channel" + std::to_string(i));
  for (int i = 0; i < 2000; ++i) plant.add<orv_sClass_Di>("Input" + std::to_string(i));
  plant.add<Texts>("Text");
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  plant.add<orv_sClass_PlcThread>("Node-Plc-Control", {.oix = 10});
  plant.add<orv_sClass_Av>("Level", {.oix = 11});

  load();

  // The node's agent; the system volume's object, whose index a program knows, and the mount of it; the card and its
  // channels; the signals; the PLC process's areas; and the thread and the level, which the program binds.
  constexpr orv_tUInt32 kLinks = 1 + 2 + 1 + 1000 + 2002 + 32 + 2;
  EXPECT_EQ(gdbroot->db->eval_init.subClients, kLinks);
}

}  // namespace
