#include <atomic>

#include <gmock/gmock.h>

#include "remote/cmvolc.h"
#include "remote/cvol.h"
#include "tests/support/heap_shortage.h"
#include "tests/support/tank_test.h"
#include "tests/support/wait.h"

namespace {

using namespace orv;
using namespace test;
using standin::Exchange;
using testing::ElementsAre;

class ClassVersions : public TankTest {
 protected:
  ClassVersions() {
    define_tank<Tank>(plant.classes);
    add_tank<OtherTank>();
    mill.add<Stamp>("Stamp")->Serial = 42;
  }

  std::vector<orv_tUInt32> indexes_asked_for(orv_tCid cid) {
    std::vector<orv_tUInt32> indexes;
    for (const Exchange& sent : network->sent(net_eMsg_getCclass)) {
      const auto* request = sent.request.as<net_sGetCclass>();
      if (request->cid == cid) indexes.push_back(request->aidx);
    }
    return indexes;
  }

  /// With the lock held.
  static gdb_sCclass* version_of(orv_tCid cid) {
    orv_tBoolean equal;
    orv_tBoolean fetched;
    return cmvolc_GetCachedClass(nullptr, db::node_by_id(nullptr, kMill), nullptr, nullptr, &equal, &fetched,
                                 db::class_by_id(nullptr, cid));
  }
};

TEST_F(ClassVersions, AVersionIsFetchedInPagesOnceForAllProcesses) {
  connect();
  peer->classes.page_size = 4;

  ChildProcess client = start_client([] { EXPECT_EQ(get<orv_tInt32>("Mill:Tank.Limits[1]"), -200); });
  ASSERT_EQ(client.wait(), 0) << client.output();
  EXPECT_EQ(get<float>("Mill:Tank.Value"), 1.5F);
  EXPECT_THAT(indexes_asked_for(kTank), ElementsAre(0, 4, 8));
}

TEST_F(ClassVersions, ProcessesThatFetchAtOnceEndUpWithOneRecord) {
  connect();
  aref("Mill:Tank");

  // The first answer waits until the second question is on its way.
  const orv_tUInt32 before = gdbroot->db->rqgen;
  network->intercept([&](Exchange&) {
    EXPECT_TRUE(eventually([&] { return std::atomic_ref(gdbroot->db->rqgen).load() >= before + 2; }));
  });
  const auto ask = [] { EXPECT_EQ(get<orv_tInt32>("Mill:Tank.Limits[1]"), -200); };
  ChildProcess clients[] = {start_client(ask), start_client(ask)};
  for (ChildProcess& client : clients) EXPECT_EQ(client.wait(), 0) << client.output();

  EXPECT_THAT(indexes_asked_for(kTank), ElementsAre(0, 0));
  EXPECT_EQ(gdbroot->db->cacheCclass.lc, 1U);
}

TEST_F(ClassVersions, AnEqualClassIsAskedAboutOnceAndStillServesInsideAnother) {
  connect();
  EXPECT_EQ(get<Stamp>("Mill:Stamp").Serial, 42);
  EXPECT_EQ(get<Stamp>("Mill:Tank.Built").Serial, 0x0102030405060708);
  EXPECT_EQ(get<Stamp>("Mill:Stamp").Serial, 42);
  EXPECT_THAT(indexes_asked_for(kStamp), ElementsAre(0));
}

TEST_F(ClassVersions, NothingIsAskedOfANodeThatServesNoClasses) {
  connect({.serves_classes = false});
  EXPECT_EQ(get<Stamp>("Mill:Stamp").Serial, 42);
  EXPECT_EQ(count_sent(net_eMsg_getCclass), 0);

  const db::ScopeLock lock;
  orv_tStatus sts;
  cmvolc_GetNonExistingClass(&sts, remote::cached_copy({0, kMill}), make_cid(0x0902, 1));
  EXPECT_EQ(sts, GDH__NOCCLASSSUP);
}

TEST_F(ClassVersions, AClassLaidOutOtherwiseUnderTheSameVersionIsRefused) {
  mill.class_version = plant.class_version;
  try {
    connect();
    ADD_FAILURE() << "the mill was connected";
  } catch (const standin::DescriptionError& error) {
    EXPECT_STREQ(error.what(), "Mill: class Gauge is laid out otherwise than Plant's, and needs another class_version");
  }
}

TEST_F(ClassVersions, FaultyPagesAndALostNodeCacheNothing) {
  connect();
  peer->classes.page_size = 4;
  aref("Mill:Tank");
  const std::size_t items = items_in(gdbroot->pool);

  void (*const faults[])(net_sGetCclassR&) = {
      [](auto& page) { ++page.saidx; },
      [](auto& page) { page.naidx = page.saidx; },
      [](auto& page) { page.naidx = net_cLastPage; },
      [](auto& page) { page.naidx = page.saidx + 5; },
      [](auto& page) { page.cclass.acount = 3; },
      [](auto& page) { page.cclass.acount = 4097; },
      [](auto& page) { page.cclass.acount += page.saidx; },
      [](auto& page) { page.equal = page.saidx > 0; },
  };
  for (const auto& fault : faults) {
    tamper<net_sGetCclassR>(net_eMsg_getCclassR, [&](auto& page, auto&) { fault(page); });
    EXPECT_EQ(read("Mill:Tank"), NET__XDRFAILED) << &fault - faults;
  }
  EXPECT_EQ(items_in(gdbroot->pool), items);

  tamper<net_sGetCclassR>(net_eMsg_getCclassR, [&](auto& page, auto&) {
    if (page.naidx == net_cLastPage) network->disconnect(*peer);
  });
  EXPECT_EQ(read("Mill:Tank"), GDH__NOSUCHCLASS);
  EXPECT_EQ(gdbroot->db->cacheCclass.lc, 0U);
}

TEST_F(ClassVersions, TrimmingSparesPinnedRecordsAndTheNewest) {
  connect();
  in_client([&] {
    const db::ScopeLock lock;
    gdbroot->db->cacheCclass.lc_max = 1;
    const auto is_cached = [](orv_tCid cid) { return remote::find_cached_class(nullptr, kMill, cid) != nullptr; };

    remote::ClassPin first(version_of(kTank));
    remote::ClassPin second(version_of(kTank));
    version_of(kGauge);
    EXPECT_TRUE(is_cached(kTank) && is_cached(kGauge));

    first = {};
    version_of(kStamp);
    EXPECT_TRUE(is_cached(kTank) && !is_cached(kGauge) && is_cached(kStamp));

    second = {};
    version_of(kGauge);
    EXPECT_TRUE(!is_cached(kTank) && is_cached(kGauge) && !is_cached(kStamp));
  });
}

/// This node has none of the tank's classes, nor their volume.
class MissingClasses : public TankTest {
 protected:
  orv_tOid tank = add_tank<Tank>().oid();
};

TEST_F(MissingClasses, AreFetchedInPagesAndThenDescribeTheObject) {
  connect({.byte_order = std::endian::big});
  peer->classes.page_size = 4;

  EXPECT_EQ(get<double>("Mill:Tank.Probes[1].Total"), 3000.75);
  EXPECT_EQ(get<orv_tInt16>("Mill:Tank.Range"), -300);
  EXPECT_EQ(count_sent(net_eMsg_getGclass), 3 + 1);

  orv_tCid cid;
  ASSERT_TRUE(ok(gdh_ClassNameToId("Gauge", &cid)));
  EXPECT_EQ(cid, kGauge);

  orv_sClassVolume* volume;
  ASSERT_TRUE(ok(gdh_NameToPointer("Classes_9_1:", reinterpret_cast<void**>(&volume))));
  EXPECT_STREQ(volume->Description, "Created Dynamically");
}

TEST_F(MissingClasses, AFaultyDefinitionCreatesNothing) {
  connect();
  ASSERT_TRUE(ok(in_client([&] { return gdh_NameToObjid("Mill:Tank", &tank); })));
  const std::size_t items = items_in(gdbroot->pool);

  const struct {
    void (*spoil)(net_sGetGclassR& page, net_sGattribute* attributes);
    orv_tStatus sts = NET__XDRFAILED;
  } cases[] = {
      {[](auto& page, auto*) { page.naidx = 0; }},
      {[](auto& page, auto*) { ++page.gclass.acount; }},
      {[](auto& page, auto*) { --page.gclass.bb.NumOfParams; }},
      {[](auto& page, auto*) { page.gclass.bb.Size = 40; }},
      {[](auto& page, auto*) { copy_text(page.vname, "Plant"); }},
      {[](auto& page, auto*) { page.gclass.co.oid = cdh_ClassIdToObjid(kGauge); }},
      {[](auto& page, auto*) { page.gclass.bo.cid = orv_eClass_PlantHier; }},
      {[](auto& page, auto*) { copy_text(page.gclass.bo.f.name.orig, "DevBody"); }},
      {[](auto&, auto* a) { a[2].ab.Info.ParamIndex = 4000; }},
      {[](auto&, auto* a) { a[2].ab.Info.Offset = 0; }},
      {[](auto&, auto* a) { a[2].ab.Info.Elements = 0; }},
      {[](auto&, auto* a) { a[0].ab.TypeRef = kTank; }},
      {[](auto&, auto* a) { copy_text(a[2].ao.f.name.orig, "LABEL"); }},
      {[](auto&, auto* a) { a[2].ao.oid = a[1].ao.oid; }},
      {[](auto&, auto* a) { a[2].ao.oid.vid = kMill; }},
      {[](auto&, auto* a) { a[2].ao.cid = orv_eClass_ClassDef; }},
      {[](auto&, auto* a) { a[2].ao.size = 0xFFFFFFFF; }},
      {[](auto&, auto* a) { a[2].ao.size = 8; }, GDH__SIZE},
      {[](auto& page, auto*) { page.gclass.co.size = 0; }, GDH__SIZE},
  };
  for (const auto& c : cases) {
    tamper<net_sGetGclassR>(net_eMsg_getGclassR, [&](net_sGetGclassR& page, auto&) { c.spoil(page, page.attr); });
    in_client([&] {
      const db::ScopeLock lock;
      orv_tStatus sts;
      cmvolc_GetNonExistingClass(&sts, remote::cached_copy(tank), kTank);
      EXPECT_EQ(sts, c.sts) << &c - cases;
    });
  }
  EXPECT_EQ(items_in(gdbroot->pool), items);
}

TEST_F(MissingClasses, AShortHeapCreatesNothing) {
  connect();
  ASSERT_TRUE(ok(in_client([&] { return gdh_NameToObjid("Mill:Tank", &tank); })));
  const std::size_t items = items_in(gdbroot->pool);

  for (long allocations = 0;; ++allocations) {
    const orv_tStatus sts = in_client([&] {
      const db::ScopeLock lock;
      orv_tStatus status;
      const HeapShortage shortage(allocations);
      cmvolc_GetNonExistingClass(&status, remote::cached_copy(tank), kTank);
      return shortage.has_struck() ? status : GDH__SUCCESS;
    });
    if (ok(sts)) break;
    EXPECT_EQ(sts, GDH__INSVIRMEM) << allocations;
    EXPECT_EQ(items_in(gdbroot->pool), items) << allocations;
  }
  const db::ScopeLock lock;
  EXPECT_NE(db::class_by_id(nullptr, kTank), nullptr);
}

}  // namespace
