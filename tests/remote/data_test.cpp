#include <array>
#include <memory>

#include <gmock/gmock.h>

#include "db/gdb.h"
#include "remote/cmvolc.h"
#include "remote/ndc.h"
#include "tests/support/tank_test.h"

namespace {

using namespace orv;
using namespace test;
using standin::NetMessage;
using testing::ElementsAre;

template <class Version, std::endian kByteOrder, bool kWithTable = false>
struct Owner {
  using Body = Version;
  static constexpr std::endian kOrder = kByteOrder;
  static constexpr bool kTable = kWithTable;
};

template <class Setting>
class RemoteData : public TankTest {
 protected:
  using Body = typename Setting::Body;
  static constexpr bool kOtherVersion = !std::is_same_v<Body, Tank>;

  RemoteData() {
    define_tank<Tank>(plant.classes);
    tank = add_tank<Body>();
    connect({.byte_order = Setting::kOrder});
    if (Setting::kTable) read("Mill:Tank");
  }

  typename Body::Cell& cell(int index) {
    return peer->value_behind<typename Body::Cell>(tank.part(tank->Cells[index]));
  }

  standin::Object<Body> tank;
};

constexpr std::endian kLittle = std::endian::little;
constexpr std::endian kBig = std::endian::big;
using Owners = testing::Types<Owner<Tank, kLittle>, Owner<Tank, kBig>, Owner<OtherTank, kLittle>,
                              Owner<OtherTank, kBig>, Owner<OtherTank, kLittle, true>, Owner<OtherTank, kBig, true>>;
TYPED_TEST_SUITE(RemoteData, Owners);

template <class Value>
Value value_of(const std::string& attribute) {
  return in_client([&] {
    // On the heap and of the exact size, so that the address sanitizer sees a byte too many.
    const auto value = std::make_unique<Value>();
    std::memset(static_cast<void*>(value.get()), 0xEE, sizeof(Value));
    standin::check(gdh_GetObjectInfo(("Mill:Tank" + attribute).c_str(), value.get(), sizeof(Value)), attribute);
    return *value;
  });
}

template <class Value>
orv_tStatus write(const std::string& attribute, const Value& value) {
  return in_client([&] {
    const auto copy = std::make_unique<Value>(value);
    return gdh_SetObjectInfo(("Mill:Tank" + attribute).c_str(), copy.get(), sizeof(Value));
  });
}

TYPED_TEST(RemoteData, EachAttributeAndElementIsRead) {
  this->cell(1) = 7.25;

  in_client([&] {
    EXPECT_EQ(value_of<orv_tInt16>(".Range"), -300);
    EXPECT_EQ(value_of<float>(".Value"), 1.5F);
    EXPECT_EQ(value_of<orv_tUInt8>(".Super.Mode"), 201);
    EXPECT_EQ(value_of<double>(".Probes[1].Total"), 3000.75);
    EXPECT_EQ(value_of<orv_tInt16>(".Probes[0].Range"), -600);
    EXPECT_EQ(value_of<orv_tInt32>(".Limits[2]"), -300);
    EXPECT_THAT((value_of<std::array<orv_tInt32, 4>>(".Limits")), ElementsAre(-100, -200, -300, 0));
    EXPECT_EQ(value_of<float>(".Cells[1]"), 7.25F);
    EXPECT_EQ(value_of<orv_tOid>(".Source"), this->kSource);
    EXPECT_EQ(value_of<orv_tInt64>(".Built.Serial"), 0x0102030405060708);
    EXPECT_EQ(value_of<orv_tTime>(".Built.Made"), (orv_tTime{0x100000001, 999}));
    EXPECT_STREQ((value_of<std::array<char, 16>>(".Label").data()), "Water");

    EXPECT_TRUE(this->is_filled(value_of<Gauge>(".Super"), 1));
    EXPECT_TRUE(this->is_filled(value_of<Gauge>(".Probes[1]"), 3));
    const auto probes = value_of<std::array<Gauge, 3>>(".Probes");
    EXPECT_TRUE(this->is_filled(probes[0], 2) && this->is_filled(probes[1], 3) && probes[2].Total == 0);

    const orv_sAttrRef inherited = this->aref("Mill:Tank.Total");
    double total = 0;
    EXPECT_TRUE(ok(gdh_GetObjectInfoAttrref(&inherited, &total, sizeof total)));
    EXPECT_EQ(total, 1000.25);
  });
}

TYPED_TEST(RemoteData, AShortBufferGetsTheLeadingData) {
  EXPECT_THAT((value_of<std::array<char, 3>>(".Label")), ElementsAre('W', 'a', 't'));
  EXPECT_THAT((value_of<std::array<orv_tInt32, 2>>(".Limits")), ElementsAre(-100, -200));
  EXPECT_TRUE(this->is_filled(value_of<Gauge>(""), 1));

  const auto front = value_of<std::array<char, offsetof(Tank, Label) + 2>>("");
  EXPECT_EQ(front.back(), 'a');
}

TYPED_TEST(RemoteData, EachAttributeAndElementIsWrittenAndNothingElse) {
  const auto& body = *this->tank;
  Gauge gauge{};
  this->fill(gauge, 9);

  EXPECT_TRUE(ok(write<orv_tInt16>(".Range", -7)));
  EXPECT_TRUE(ok(write(".Probes[0].Total", 0.125)));
  EXPECT_TRUE(ok(write(".Probes[1]", gauge)));
  EXPECT_TRUE(ok(write(".Limits[1]", 258)));
  EXPECT_TRUE(ok(write(".Cells[1]", 2.5F)));
  EXPECT_TRUE(ok(write(".Built.Made", orv_tTime{0x200000003, 4})));
  EXPECT_TRUE(ok(write(".Label", std::to_array("Oil"))));

  EXPECT_EQ(std::tuple(body.Super.Range, body.Super.Value), std::tuple(-7, 1.5));
  EXPECT_EQ(std::tuple(body.Probes[0].Total, body.Probes[0].Mode), std::tuple(0.125, 202));
  EXPECT_TRUE(this->is_filled(body.Probes[1], 9));
  EXPECT_THAT(std::span(body.Limits, 3), ElementsAre(-100, 258, -300));
  EXPECT_EQ(std::tuple(this->cell(0), this->cell(1)), std::tuple(0.0, 2.5));
  EXPECT_EQ(std::tuple(body.Built.Serial, body.Built.Made), std::tuple(0x0102030405060708, orv_tTime{0x200000003, 4}));
  EXPECT_STREQ(body.Label, "Oil");
}

TYPED_TEST(RemoteData, AShortWriteChangesOnlyItsBytesOrIsRefused) {
  const orv_tStatus sts = write(".Limits", std::array<orv_tInt32, 2>{1, 2});
  if (this->kOtherVersion) {
    EXPECT_EQ(sts, GDH__SIZE);
    EXPECT_EQ(write("", Gauge{}), GDH__SIZE);
    EXPECT_EQ(this->count_sent(net_eMsg_setObjectInfo), 0);
  } else {
    EXPECT_THAT(std::span(this->tank->Limits, 3), ElementsAre(1, 2, -300));
  }

  const bool is_converted = this->kOtherVersion || TypeParam::kOrder == kBig;
  EXPECT_EQ(write<orv_tInt16>(".Limits[2]", 5) == GDH__SIZE, is_converted);
}

TYPED_TEST(RemoteData, AWholeObjectSurvivesTheRoundTrip) {
  this->tank->Cells[1] = 0x1122334455667788;
  Tank whole = value_of<Tank>("");
  EXPECT_TRUE(this->is_filled(whole.Super, 1) && this->is_filled(whole.Probes[1], 3));
  EXPECT_STREQ(whole.Label, "Water");
  EXPECT_THAT(whole.Limits, ElementsAre(-100, -200, -300, 0));
  EXPECT_EQ(std::tuple(whole.Source, whole.Built.Serial), std::tuple(this->kSource, 0x0102030405060708));
  EXPECT_EQ(std::tuple(whole.Kind, whole.OnlyHere, whole.Probes[2].Value), std::tuple(0.0F, 0U, 0.0F));

  this->fill(whole.Probes[0], 8);
  ASSERT_TRUE(ok(write("", whole)));
  const auto& body = *this->tank;
  EXPECT_TRUE(this->is_filled(body.Super, 1) && this->is_filled(body.Probes[0], 8));
  EXPECT_EQ(std::tuple(body.Cells[1], body.Built.Made.tv_nsec, body.Limits[2]),
            std::tuple(0x1122334455667788U, 999, -300));
  EXPECT_STREQ(body.Label, "Water");
}

TYPED_TEST(RemoteData, WhatTheOwnersVersionLacksIsRefused) {
  const std::pair<const char*, orv_tStatus> cases[] = {{".OnlyHere", NDC__NRATTRIBUTE},
                                                       {".Limits[3]", NDC__NRELEM_IDX},
                                                       {".Probes[2]", NDC__NRELEM_IDX},
                                                       {".Probes[2].Value", NDC__NRELEM_IDX},
                                                       {".Kind", NDC__NOCONV}};
  for (const auto& [attribute, refusal] : cases) {
    for (const orv_tStatus sts : {this->read(std::string("Mill:Tank") + attribute), write(attribute, Tank{})})
      EXPECT_TRUE(this->kOtherVersion ? sts == refusal : ok(sts)) << attribute;
  }
}

TYPED_TEST(RemoteData, ARefusalOrAShortReplyLeavesTheBufferAlone) {
  for (const orv_tStatus expected : {GDH__SIZE, GDH__READONLY}) {
    this->template tamper<net_sGetObjectInfoR>(net_eMsg_getObjectInfoR, [=](auto& reply, auto&) {
      --reply.size;
      if (expected != GDH__SIZE) reply.sts = expected;
    });
    in_client([&] {
      float value = 99;
      EXPECT_EQ(gdh_GetObjectInfo("Mill:Tank.Value", &value, sizeof value), expected);
      EXPECT_EQ(value, 99);
    });
  }
}

class Conversion : public TankTest {
 protected:
  Conversion() { define_tank<Tank>(plant.classes); }

  /// Has `spoil` work on one attribute, by its place, in the mill's account of one of its classes.
  void misreport(orv_tCid cid, int place, void (*spoil)(net_sCattribute&)) {
    network->disconnect(*peer);
    ++mill.class_version.tv_sec;
    network->connect(*peer, "Mill");
    tamper<net_sGetCclassR>(net_eMsg_getCclassR, [=](net_sGetCclassR& reply, auto&) {
      if (!reply.equal && reply.cclass.cid == cid) spoil(std::span(reply.attr, reply.acntmsg)[place]);
    });
  }
};

TEST_F(Conversion, AnAttributeThatTheOwnerMisreportsHasNoPartner) {
  add_tank<OtherTank>();
  connect();

  constexpr int kLimits = 2;
  const struct {
    void (*spoil)(net_sCattribute&);
    orv_tStatus sts;
  } cases[] = {
      {[](net_sCattribute& a) { a.elem = 0; }, NDC__NRATTRIBUTE},
      {[](net_sCattribute& a) { a.size = 2; }, NDC__NRATTRIBUTE},
      {[](net_sCattribute& a) { a.offs = 0xFFFFFFFE; }, NDC__NRATTRIBUTE},
      {[](net_sCattribute& a) { a.size = 3000; }, NDC__NRATTRIBUTE},
      {[](net_sCattribute& a) { a = {a.aix, orv_mAdef_isclass, orv_eType{kTank}, a.offs, 6, 3}; }, NDC__NRATTRIBUTE},
      {[](net_sCattribute& a) { a.type = orv_eType_Float64; }, NDC__NOCONV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    misreport(kTank, kLimits, c.spoil);
    EXPECT_EQ(read("Mill:Tank.Limits"), c.sts);

    const Tank whole = value_of<Tank>("");
    EXPECT_THAT(whole.Limits, ElementsAre(0, 0, 0, 0));
    EXPECT_TRUE(is_filled(whole.Probes[0], 2));
  }
}

TEST_F(Conversion, AReferenceThatIsNotExactStandsForTheAttributeThatItResolvesTo) {
  const auto tank = add_tank<OtherTank>();
  connect();

  orv_sAttrRef inside = aref("Mill:Tank.Label");
  inside.Offset += 2;
  inside.Size = 4;
  EXPECT_TRUE(ok(in_client([&] { return gdh_SetObjectInfoAttrref(&inside, "Oil", 4); })));
  EXPECT_STREQ(tank->Label, "Oil");

  orv_sAttrRef beyond = aref("Mill:Tank.Limits[0]");
  beyond.Size *= 2;
  in_client([&] {
    orv_tInt32 limits[] = {7, 7};
    EXPECT_TRUE(ok(gdh_GetObjectInfoAttrref(&beyond, limits, sizeof limits)));
    EXPECT_THAT(limits, ElementsAre(-100, 7));
  });
}

TEST_F(Conversion, ALayoutThatCannotBeSwappedFails) {
  add_tank<OtherTank>();
  connect({.byte_order = kBig});

  misreport(kGauge, 0, [](net_sCattribute& a) { a = {a.aix, orv_mAdef_isclass, orv_eType{kGauge}, 0, 8, 1}; });
  EXPECT_EQ(read("Mill:Tank"), NDC__CONVERT);
  misreport(kGauge, 1, [](net_sCattribute& a) { a.type = orv_eType_Status; });
  EXPECT_EQ(read("Mill:Tank"), NDC__CONVERT);
  EXPECT_TRUE(ok(read("Mill:Tank.Value")));
  misreport(kGauge, 1, [](net_sCattribute& a) { a.offs = 4; });
  EXPECT_EQ(read("Mill:Tank"), NDC__OFFSET);
}

TEST_F(Conversion, AWriteIsNotSentWithoutTheVersionsOfEmbeddedClasses) {
  add_tank<OtherTank>();
  connect();
  tamper<net_sGetCclassR>(net_eMsg_getCclassR, [](auto& reply, auto&) {
    if (!reply.equal && reply.cclass.cid == kGauge) reply.sts = GDH__BADARG;
  });

  EXPECT_EQ(write("", Tank{}), GDH__NOSUCHCLASS);
  EXPECT_EQ(read("Mill:Tank.Probes"), GDH__NOSUCHCLASS);
  EXPECT_EQ(count_sent(net_eMsg_setObjectInfo), 0);
}

TEST_F(Conversion, AWriteTakesNoBufferOfAnAbsurdSizeOnTheOwnersWord) {
  add_tank<OtherTank>();
  connect();
  tamper<net_sGetCclassR>(net_eMsg_getCclassR, [](auto& reply, auto&) {
    if (!reply.equal && reply.cclass.cid == kTank) reply.cclass.size = 20'000'000;
  });

  EXPECT_EQ(write("", Tank{}), GDH__SIZE);
  EXPECT_EQ(count_sent(net_eMsg_setObjectInfo), 0);
}

TEST_F(Conversion, OnlyTheByteOrderOfANodeDecidesOnSwappingAndACutNumberIsLeftOut) {
  load();
  const db::ScopeLock lock;
  const gdb_sClass* gauge = db::class_by_id(nullptr, kGauge);
  const std::string source = "abcdefghijk";
  const auto convert = [&](co_mFormat format, orv_tUInt32 offset, orv_tStatus sts = 0) {
    const gdb_sNode owner{.fm = format};
    std::string target(source.size(), '.');
    orv_tUInt32 size = 7;
    ndc_ConvertData(&sts, &owner, gauge, nullptr, target.data(), source.data(), &size, ndc_eOp_decode, offset, 1);
    return std::tuple(sts, target, size);
  };

  EXPECT_EQ(convert(0x222, 0), std::tuple(0, ".bcdefgh...", 7));
  EXPECT_EQ(convert(0x111, 0), std::tuple(NDC__SUCCESS, ".cbde......", 3));
  EXPECT_EQ(convert(0x111, 4), std::tuple(NDC__SUCCESS, ".edcbfgh...", 0));
  EXPECT_EQ(convert(0x111, sizeof(Gauge)), std::tuple(NDC__OFFSET, "...........", 7));
}

}  // namespace
