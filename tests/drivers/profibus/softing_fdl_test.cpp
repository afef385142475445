/*
 * Drives FDL access points and their data transfer cards against a fake Softing board and compares
 * the exact requests sent and the values received. The fixture builds one access point with two
 * cards, so that a test can tell which card a confirmation or indication reaches. Output values
 * travel from a channel through a scan into a request; incoming telegrams are injected at the
 * board and reach the channels in a following scan. Further access points and channels must be
 * added before the bus is started.
 */
#include "tests/drivers/profibus/softing_test.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto kSda = orv_ePbFDLDataTransferTypeEnum_FDLIF_SDA;
constexpr auto kSrd = orv_ePbFDLDataTransferTypeEnum_FDLIF_SRD;

/// A card with two big-endian bytes in each direction.
struct Transfer {
  standin::Object<orv_sClass_Pb_FDL_DataTransfer> card;
  IiPoint in;
  IoPoint out;
};

class Fdl : public SoftingTest {
 protected:
  // The number is the local access point, the first byte of its telegrams; the slave address 9 is
  // the station they go to.
  standin::Object<orv_sClass_Pb_FDL_SAP> add_access_point(const std::string& name, int number) {
    const auto point = add_unit<orv_sClass_Pb_FDL_SAP>("Node-Bus-" + name);
    point->SAP_Nr = number;
    point->SlaveAddress = 9;
    point->ByteOrdering = orv_eByteOrderingEnum_BigEndian;
    return point;
  }

  Transfer add_transfer(const std::string& name) {
    const Transfer transfer{add_unit<orv_sClass_Pb_FDL_DataTransfer>("Node-Bus-" + name),
                            add_point<IiPoint>("Node-Bus-" + name + "-In", orv_eDataRepEnum_UInt16),
                            add_point<IoPoint>("Node-Bus-" + name + "-Out", orv_eDataRepEnum_UInt16)};
    transfer.card->DestSAP = 30;
    // A value that no test lets the board return, so an untouched result can be told from a
    // confirmed 0.
    transfer.card->Result = 77;
    return transfer;
  }

  std::vector<Request> send(const Transfer& transfer, orv_ePbFDLDataTransferTypeEnum type) {
    // Drops the requests of init and of earlier sends, so the result holds what this one request
    // caused.
    board.take_requests();
    transfer.card->Type = type;
    transfer.card->SendReq = 1;
    // The second scan would show a request that is sent again although SendReq was set once.
    scan(2);
    return board.take_requests();
  }

  // Members are built in the order of their declaration, so the access point exists before the
  // cards named under it.
  const standin::Object<orv_sClass_Pb_FDL_SAP> sap = add_access_point("A", 20);
  const Transfer first = add_transfer("A-First");
  const Transfer second = add_transfer("A-Second");
};

// The refusal of the first access point costs its own cards their sending, but the second is still
// activated and works. An ordinary access point is activated by service 7 and a responder by
// service 8.
TEST_F(Fdl, ActivatesEachAccessPointByItself) {
  const auto responder = add_access_point("B", 21);
  responder->Responder = 1;
  const Transfer reply = add_transfer("B-Reply");
  board.answer(7, {Answer::kNegative});
  start_bus();

  const std::vector<Request> requests = board.take_requests();
  ASSERT_EQ(requests.size(), 4);
  // The third byte asks for FDL and the second, for DP, stays 0, as this bus has no DP slave.
  EXPECT_EQ(part(requests[0].data, 0, 4), (Bytes{0, 0, 0xFF, 0}));
  EXPECT_EQ(requests[1].service, 22);
  EXPECT_EQ(requests[2], (Request{13, 7, {20, 244, 244, 0xFF, 0xFF, 0x20, 0x20, 0x20, 0x30, 0, 2}}));
  EXPECT_EQ(requests[3], (Request{13, 8, {21, 244, 244, 0xFF, 0xFF, 0, 2}}));
  EXPECT_TRUE(log.contains("E ERROR Init Profibus FDL SAP Node-Bus-A"));

  EXPECT_THAT(send(first, kSda), IsEmpty());
  EXPECT_EQ(first.card->Status, PB__INITFAIL);
  reply.out.value() = 0x0102;
  // A responder uses service 4 whatever type its card has, and its telegram names no destination.
  EXPECT_THAT(send(reply, kSda), ElementsAre(Request{13, 4, {21, 1, 0, 2, 1, 2}}));
}

TEST_F(Fdl, RefusedBusParametersEndInit) {
  board.answer(22, {Answer::kNegative});
  EXPECT_EQ(init_io(), IO__ERRINIDEVICE);
  EXPECT_TRUE(log.contains("E ERROR config Profibus FDL Master Plant:Node-Bus - fmb set busparam"));
}

TEST_F(Fdl, SendsOnceByTypeUnderAnIdentityThatWraps) {
  start_bus();
  first.out.value() = 0x0102;

  // Indexed by the transfer type; the last two types go out by service 1 as well.
  constexpr int kServices[] = {0, 1, 2, 1, 1};
  // 130 sends go past the wrap: the identity after 127 is 0, so sends 128 and 129 carry 0 and 1.
  for (int i = 0; i < 130; ++i) {
    ASSERT_THAT(send(first, static_cast<orv_ePbFDLDataTransferTypeEnum>(i % 5)),
                ElementsAre(Request{13, kServices[i % 5], {20, 30, 9, 1, 0, 2, 1, 2}, i % 128}));
  }
}

// A confirmation has to match both the identity and the service of a request that is still open.
// The first card asks for the same type but has sent nothing, so the answer to identity 0 must
// leave its 77 alone.
TEST_F(Fdl, ConfirmationGoesOnceToTheCardThatAsked) {
  first.card->Type = kSrd;
  start_bus();
  const auto results = [&] { return std::tuple(first.card->Result, second.card->Result); };

  send(second, kSrd);
  deliver({.layer = 14, .service = 2, .primitive = 1, .data = {8, 2, 3, 4}, .invoke_id = 0});
  // A second confirmation of identity 0 finds no open request, so its error and its bytes 5, 6 are
  // ignored.
  deliver({.layer = 14, .service = 2, .primitive = 1, .data = {9, 2, 5, 6}, .result = 1, .invoke_id = 0});
  scan();
  EXPECT_EQ(results(), std::tuple(77, 0));
  EXPECT_EQ(std::tuple(first.in.value(), second.in.value()), std::tuple(0, 0x0304));

  send(first, kSda);
  send(second, kSrd);
  // Identity 1 belongs to the first card's SDA, but this answer is for SRD. It must not use up the
  // request, which the matching answer below still completes.
  deliver({.layer = 14, .service = 2, .primitive = 1, .data = {3, 0}, .result = 1, .invoke_id = 1});
  EXPECT_EQ(results(), std::tuple(77, 0)) << "that request asked for no reply";
  deliver({.layer = 14, .service = 2, .primitive = 1, .data = {4, 0}, .result = 1, .invoke_id = 2});
  deliver({.layer = 14, .service = 0, .primitive = 1, .data = {5, 0, 0, 0}, .result = 1, .invoke_id = 1});
  EXPECT_EQ(results(), std::tuple(5, 4));
}

// The cases build on each other, as bytes that a telegram does not bring keep their old value.
// After 0x0303, a telegram that claims 255 bytes but holds just a 4 gives 0x0403; the next one
// claims 1 byte, so its 5 is taken and its 6 is not. The last three name an unknown access point,
// one without cards, or end too early, and change nothing.
TEST_F(Fdl, IndicationFillsTheFirstCardAsFarAsItsBytesGo) {
  add_access_point("Empty", 22);
  start_bus();

  const struct {
    Bytes telegram;
    int value;
  } cases[] = {
      {{20, 0, 9, 0, 0, 2, 1, 2}, 0x0102},
      {joined({{20, 0, 9, 0, 0, 255}, Bytes(255, 3)}), 0x0303},
      {{20, 0, 9, 0, 0, 255, 4}, 0x0403},
      {{20, 0, 9, 0, 0, 1, 5, 6}, 0x0503},
      {{21, 0, 9, 0, 0, 2, 7, 7}, 0x0503},
      {{22, 0, 9, 0, 0, 2, 7, 7}, 0x0503},
      {{20, 0}, 0x0503},
  };
  for (const auto& c : cases) {
    // The index modulo 3 runs through the services 0, 1 and 2, which are treated alike.
    board.inject({14, static_cast<int>(&c - cases) % 3, 2, c.telegram});
    ASSERT_TRUE(eventually([&] { return scan() != IO__SUCCESS || !board.has_events(); }));
    // One more scan carries the bytes of the last event handled into the channels.
    scan();
    EXPECT_EQ(std::tuple(first.in.value(), second.in.value()), std::tuple(c.value, 0)) << &c - cases;
  }
}

// Two bytes of Out and a blob of 253 make 255, the largest value of the length byte. With 254 the
// total is 256, which is refused and logged once, even though send scans twice.
TEST_F(Fdl, SendsNoTelegramThatItsLengthByteCannotDescribe) {
  plant.add<orv_sClass_ChanBoBlob>("Node-Bus-A-First-Rest")->Size = 253;
  plant.add<orv_sClass_ChanBoBlob>("Node-Bus-A-Second-Rest")->Size = 254;
  start_bus();

  EXPECT_THAT(send(first, kSda), ElementsAre(Request{13, 0, joined({{20, 30, 9, 1, 0, 255}, Bytes(255)})}));
  EXPECT_THAT(send(second, kSda), IsEmpty());
  EXPECT_EQ(log.count("E Profibus FDL Data transfer 'Plant:Node-Bus-A-Second' - more than 255 bytes"), 1);
}

TEST_F(Fdl, SendsNothingAfterAnEmergencyBreak) {
  start_bus();
  swap_io();

  // The break has closed the bus, so a request set afterwards leaves no trace on the board.
  EXPECT_THAT(send(first, kSda), IsEmpty());
  EXPECT_EQ(std::tuple(master->Status, sap->Status, first.card->Status),
            std::tuple(PB__NOTINIT, PB__NOCONN, PB__NOCONN));
}

}  // namespace
}  // namespace test
