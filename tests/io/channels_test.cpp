/*
 * Checks how the channel entries of an I/O card are built, filled and released again. The tests
 * lay out a card with channel objects below it or channels in its body, connect some of them to
 * signals, run an init and look at the resulting entries, often through shape_of, which turns the
 * list into a short string. The database, log and trace come from the RecordingTest base, and
 * whatever init should see has to be set up before init_io is called.
 */
#include <gmock/gmock.h>

#include "io/driver.h"
#include "tests/io/recording_driver.h"

namespace test {
namespace {

using orv::io::channels;

using Texts = orv::BlockSignal<orv_sClass_Bi, orv_tString8, 3>;

struct NumberedCard {
  RecordedCard Super;
  orv_tUInt16 MaxNoOfChannels;
};

// The plain member in front gives Out an offset, so the address of a channel in here has to
// include its place in the group.
struct Group {
  orv_tUInt32 Before;
  orv_sClass_ChanAo Out[2];
};

// Gives six entries in body order: In[0] to In[2], Blob, then the two Out elements inside Analog.
// Group::Before is no channel and takes no place.
struct BodyCard {
  RecordedCard Super;
  orv_sClass_ChanDi In[3];
  orv_sClass_ChanBiBlob Blob;
  Group Analog;
};

struct NumberedBodyCard {
  BodyCard Super;
  orv_tUInt16 MaxNoOfCounters;
};

// The body classes are defined before a test adds objects of them. Each definition has a block of
// its own because the alias Body is declared anew with another type.
class Channels : public RecordingTest {
 protected:
  Channels() {
    {
      using Body = NumberedCard;
      define<Body>("NumberedCard").with({ORV_MEMBER(Super), ORV_MEMBER(MaxNoOfChannels)});
    }
    {
      using Body = Group;
      define<Body>("Group").with({ORV_MEMBER(Before), ORV_MEMBER(Out)});
    }
    {
      using Body = BodyCard;
      define<Body>("BodyCard").with({ORV_MEMBER(Super), ORV_MEMBER(In), ORV_MEMBER(Blob), ORV_MEMBER(Analog)});
    }
    {
      using Body = NumberedBodyCard;
      define<Body>("NumberedBodyCard").with({ORV_MEMBER(Super), ORV_MEMBER(MaxNoOfCounters)});
    }
    plant.classes.define_block_signal<Texts>("Texts", 0xfaf10008);
    add_rack("Node-R");
  }

  /// One character an entry: '.' empty, 'c' a channel alone, 'S' with a signal.
  std::string shape_of(orv_tOid card) const {
    std::string shape;
    for (const io_sChannel& entry : channels(card_record(card))) {
      shape += entry.cop == nullptr ? '.' : entry.sop == nullptr ? 'c' : 'S';
    }
    return shape;
  }

  static std::string name_of(const io_sChannel& entry) {
    orv_tAName name;
    standin::check(gdh_AttrrefToName(&entry.ChanAref, name, sizeof name, 0), "name");
    return name;
  }
};

TEST_F(Channels, ValuesTravelBetweenDriverAndSignal) {
  const auto card = add_unit<RecordedCard>("Node-R-C");
  add_point<AiPoint>("Node-R-C-Level");
  add_point<DoPoint>("Node-R-C-Pump");
  ASSERT_EQ(init_io(), IO__SUCCESS);

  // Plays the driver's part: the callback writes the cell of entry 0, and the signal holds the
  // value once the input pass is over.
  trace.card_reads = [](io_sCard& card) { orv::io::cell_of<float>(card.chanlist[0]) = 42.5F; };
  read_inputs();
  EXPECT_EQ(get<float>("Signal0.ActualValue"), 42.5F);

  set<orv_tBoolean>("Signal1.ActualValue", 1);
  // No output pass is run here. The new value is already visible through entry 1.
  EXPECT_EQ(orv::io::cell_of<orv_tBoolean>(card_record(card.oid()).chanlist[1]), 1);
}

TEST_F(Channels, ObjectsTakeTheirPlacesInChildOrder) {
  const auto card = add_unit<RecordedCard>("Node-R-C");
  const auto note = plant.add<orv_sPlantHier>("Node-R-C-Note");
  // The number 9 plays no part on this card: the counter is the first channel object and becomes
  // entry 0.
  const auto counter = add_point<CoPoint>("Node-R-C-Counter", {}, 9);
  plant.add<orv_sClass_ChanDi>("Node-R-C-Spare");
  const auto no_cell = add_point<IiPoint>("Node-R-C-NoCell");
  const auto texts = add_point<Point<Texts, orv_sClass_ChanBi>>("Node-R-C-Texts");
  const auto blob = plant.add<orv_sClass_ChanBoBlob>("Node-R-C-Blob");
  const auto strange = plant.add<orv_sClass_ChanIo>("Node-R-C-Strange");
  const auto value = plant.add<orv_sClass_Av>("Value");
  // The blob's Size is 100 but the connected text has room for 80, so SigStrSize becomes the
  // smaller, 80.
  blob->Size = 100;
  plant.connect(value.part(value->Description), blob);
  start();
  // The note is not a channel. A read-only object cannot be linked, so the successful init also
  // shows that no link to it is asked for.
  gdh_SetObjectReadOnly(note.oid());
  no_cell.signal->ActualValue = 0;
  strange->Number = 7;
  strange->SigChanCon = value.aref();

  ASSERT_EQ(init_io(), IO__SUCCESS);
  // One place each for Counter, Spare, NoCell, Texts, Blob and Strange. NoCell keeps its channel
  // without a signal, and Strange leaves an empty place instead of shortening the list.
  ASSERT_EQ(shape_of(card.oid()), "SccSS.");
  EXPECT_TRUE(log.contains("E IO init error: unknown signal class Plant:Node-R-C, chan nr 7"));
  EXPECT_EQ(links_to(no_cell.signal.oid()) + links_to(strange.oid()), 0);

  const io_sChannel* entries = card_record(card.oid()).chanlist;
  EXPECT_EQ(entries[0].vbp, &counter.value());
  EXPECT_EQ(entries[0].abs_vbp, &counter.absolute_value());
  EXPECT_EQ(entries[3].vbp, &texts.value());
  EXPECT_EQ(std::tie(entries[3].SigType, entries[3].SigElem, entries[3].SigStrSize),
            std::tuple(orv_eType_String, 3, 8));
  EXPECT_EQ(entries[4].vbp, value->Description);
  EXPECT_EQ(entries[4].SigStrSize, 80);

  // Close must release the links of this entry too, so the release cannot depend on anything that
  // leave_out changes.
  orv::io::leave_out(card_record(card.oid()).chanlist[0]);
  close_io();
  for (const orv_tOid oid : {counter.signal.oid(), counter.channel.oid(), value.oid()}) EXPECT_EQ(links_to(oid), 0);
}

TEST_F(Channels, FixedNumberingPlacesConnectedObjectsByNumber) {
  const auto card = add_unit<NumberedCard>("Node-R-C");
  // Gives the places 0 to 5. Either takes 2; number 5 is used twice and the later object, Last,
  // wins; 6 is one too many and is logged; Spare has no signal and leaves place 3 empty. The
  // result is "..S..S".
  card->MaxNoOfChannels = 6;
  const auto replaced = add_point<DiPoint>("Node-R-C-Replaced", {}, 5);
  const auto beyond = add_point<DiPoint>("Node-R-C-Beyond", {}, 6);
  const auto last = add_point<DiPoint>("Node-R-C-Last", {}, 5);
  add_point<Point<orv_sClass_Di, orv_sClass_ChanD>>("Node-R-C-Either", {}, 2);
  plant.add<orv_sClass_ChanDi>("Node-R-C-Spare")->Number = 3;

  ASSERT_EQ(init_io(), IO__SUCCESS);
  EXPECT_EQ(shape_of(card.oid()), "..S..S");
  EXPECT_EQ(card_record(card.oid()).chanlist[5].vbp, &last.value());
  EXPECT_TRUE(log.contains("E IO init error: number out of range Plant:Node-R-C, chan nr 6"));
  EXPECT_EQ(links_to(replaced.channel.oid()) + links_to(replaced.signal.oid()) + links_to(beyond.channel.oid()), 0);
}

TEST_F(Channels, ACardWithoutChannelObjectsHasThoseOfItsBody) {
  const auto card = add_unit<BodyCard>("Node-R-C");
  const auto in = connect_point<DiPoint>(card.part(card->In[1]));
  const auto out = connect_point<AoPoint>(card.part(card->Analog.Out[1]));
  const auto value = plant.add<orv_sClass_Av>("Value");
  card->Blob.Size = 10;
  plant.connect(value.part(value->Description), card.part(card->Blob));
  const auto cut = add_unit<NumberedBodyCard>("Node-R-Cut");
  // Cuts the list of the body's six channels after In[1]. In[0] is connected and In[1] is not,
  // hence "Sc".
  cut->MaxNoOfCounters = 2;
  connect_point<DiPoint>(cut.part(cut->Super.In[0]));

  ASSERT_EQ(init_io(), IO__SUCCESS);
  ASSERT_EQ(shape_of(card.oid()), "cScScS");
  EXPECT_EQ(shape_of(cut.oid()), "Sc");

  const io_sChannel* entries = card_record(card.oid()).chanlist;
  EXPECT_EQ(entries[1].vbp, &in.value());
  // Here the blob's Size of 10 is the smaller one and sets the limit.
  EXPECT_EQ(entries[3].SigStrSize, 10);
  EXPECT_EQ(entries[5].cop, &card->Analog.Out[1]);
  EXPECT_EQ(entries[5].vbp, &out.value());
  EXPECT_EQ(name_of(entries[2]), "Node-R-C.In[2]");
  EXPECT_EQ(name_of(entries[5]), "Node-R-C.Analog.Out[1]");
  // The class is found through two levels of Super, from NumberedBodyCard by way of BodyCard to
  // RecordedCard.
  EXPECT_EQ(orv::io::root_class(card_record(cut.oid())), plant.classes.find(typeid(RecordedCard))->cid);
}

}  // namespace
}  // namespace test
