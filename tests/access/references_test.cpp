/*
 * Checks references to attributes, which end up either as a direct link into the database or as a
 * subscription that hands out copies of the data. The tests run on the database that SetUp loads,
 * then read, count and cancel references through the identities they got back. Several compare
 * allocations() before and after, so that a reference not given back shows as a higher count. They
 * also reach through gdbroot to prepare state that the calls under test then meet.
 */
#include "base/text.h"
#include "tests/access/access_test.h"

namespace test {
namespace {

using orv::ok;

class References : public AccessTest {
 protected:
  /// Subscriptions to this node's own data are ordered from its network handler, like any others.
  void SetUp() override {
    load();
    gdbroot->my_node->handler = {110, kRoot};
  }

  /// The items allocated in both pools.
  static unsigned allocations() {
    // Comparing this sum before and after a step shows leaks in either pool, whatever segment an
    // item came from.
    unsigned count = 0;
    for (const pool_sHead* pool : {gdbroot->pool, gdbroot->rtdb})
      for (const pool_sGsegment& segment : pool->gphp->seg) count += segment.alloccnt;
    return count;
  }

  // The address starts as a non-null marker that must not be followed. A null found there later
  // can then only have been put there by the call under test.
  static gdh_sObjRef request(const char* name, orv_tUInt32 size = 4) {
    gdh_sObjRef entry{.adrs = &entry, .bufsize = size};
    orv::copy_text(entry.fullname, name);
    return entry;
  }

  // The status goes through standin::check with the name, so callers can use the identity directly
  // in an expression.
  static orv_tSubid subscribe(const char* name) {
    orv_tSubid sid{};
    standin::check(gdh_SubRefObjectInfoName(name, &sid), name);
    return sid;
  }
};

TEST_F(References, LinkKeepsADeletedBodyUntilItIsCancelled) {
  // Counted before the object is created, so the final comparison covers the body as well as the
  // link.
  const unsigned before = allocations();
  const orv_tOid oid = created("Dyn:Short");
  const orv_sAttrRef gear = aref("Dyn:Short.Gears[1]");
  set("Dyn:Short.Gears[1]", 7);

  void* address = nullptr;
  orv_tDlid link;
  orv_tUInt32 links = 0;
  ASSERT_EQ(gdh_DLRefObjectInfoAttrref(&gear, &address, &link), GDH__SUCCESS);
  EXPECT_TRUE(ok(gdh_GetObjectDLCount(oid, &links)));
  EXPECT_EQ(links, 1U);

  orv_tBoolean old = true;
  orv_tTime updated{};
  // A direct link has no delivered copy that could age: it reports not old, with a time filled in.
  EXPECT_TRUE(ok(gdh_GetSubscriptionOldness(link, &old, &updated, nullptr)));
  EXPECT_TRUE(!old && updated.tv_sec > 0);
  // The identity is a link, not a subscription, so there is no subscription data to fetch.
  EXPECT_EQ(gdh_SubData(link, &links, sizeof links), GDH__NOSUBCLI);

  // The link is still held here, so the body must outlive its object and address stays readable.
  // Only the cancellation below lets the count fall back to its starting value.
  ASSERT_EQ(gdh_DeleteObject(oid), GDH__SUCCESS);
  EXPECT_EQ(*static_cast<orv_tInt32*>(address), 7);
  EXPECT_EQ(gdh_UnrefObjectInfo(link), HASH__SUCCESS);
  EXPECT_EQ(allocations(), before);
  // A used-up link identity and the null identity fail with different statuses.
  EXPECT_EQ(gdh_UnrefObjectInfo(link), GDH__DLID);
  EXPECT_EQ(gdh_UnrefObjectInfo(orv_cNRefId), GDH__NOSUBCLI);
}

TEST_F(References, EntriesThatFailDoNotHoldUpTheOthers) {
  // This gives Line-Motor.Cell a target, while Line-Pump.Cell gets none and so serves as a failing
  // case below. Twin.Cell resolves to the same target as Line-Motor.Cell.
  gdh_StoreRtdbPointer(&motor->Cell, &pump->Flow);
  ASSERT_TRUE(ok(gdh_SetObjectReadOnly(drive.oid())));
  const unsigned before = allocations();

  const struct {
    gdh_sObjRef bad;
    orv_tStatus sts;
  } cases[] = {
      {request("Line-Motor.Nothing"), GDH__ATTRIBUTE},
      {request("orvNode-Later.Value"), GDH__NODYNLOCOBJ},
      {request("Line-Drive.Speed"), GDH__RTDBNULL},
      {request("Line-Pump.Cell"), GDH__RTDBNULL},
  };
  // The bad entry stands between two good ones. The list call returns the bad entry's status, yet
  // the unknown name before it becomes a subscription and the pointer after it becomes a direct
  // link.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bad.fullname);
    gdh_sObjRef entries[] = {request("Unknown.Value"), c.bad, request("Twin.Cell", 0)};
    // Filled with a value that is not the null identity, so that the null expected for the failed
    // entry must have been written by the call.
    orv_tRefId ids[] = {{9, 9}, {9, 9}, {9, 9}};
    EXPECT_EQ(gdh_RefObjectInfoList(3, entries, ids), c.sts);

    EXPECT_EQ(orv::kind_of(ids[0]), cdh_eVid3_subid);
    EXPECT_EQ(*static_cast<float*>(entries[0].adrs), 0);
    EXPECT_EQ(ids[1], orv_cNRefId);
    EXPECT_EQ(entries[1].adrs, nullptr);
    EXPECT_EQ(orv::kind_of(ids[2]), cdh_eVid3_dlid);
    EXPECT_EQ(entries[2].adrs, &pump->Flow);

    // The single call gets the slot that still holds a valid link, to show that failure overwrites
    // it with the null identity. From here that link can no longer be cancelled on its own.
    EXPECT_EQ(gdh_RefObjectInfo(c.bad.fullname, &entries[2].adrs, &ids[2], 4), c.sts);
    EXPECT_EQ(ids[2], orv_cNRefId);
  }

  // The rounds above dropped their identities, so cancelling everything is what brings the count
  // back.
  gdh_UnrefObjectInfoAll();
  EXPECT_EQ(allocations(), before);
}

TEST_F(References, MissingBufferSizeSubscribesNothing) {
  const unsigned before = allocations();
  // A size of 0 is accepted for Twin.Cell in the test above, which is linked directly, but not for
  // an unknown name, which needs a buffer. The first entry is valid, yet nothing may be allocated
  // for it either.
  gdh_sObjRef entries[] = {request("Unknown.First"), request("Unknown.Second", 0)};
  EXPECT_EQ(gdh_RefObjectInfoList(2, entries, nullptr), GDH__BADARG);
  EXPECT_EQ(allocations(), before);

  void* address = nullptr;
  EXPECT_EQ(gdh_RefObjectInfo(std::string(400, 'x').c_str(), &address, nullptr, 4), GDH__NAMELEN);
  // Fills the whole field and leaves no terminator, so the length check has to stop at the end of
  // the field.
  std::ranges::fill(entries[0].fullname, 'x');
  EXPECT_EQ(gdh_RefObjectInfoList(1, entries, nullptr), GDH__NAMELEN);
}

TEST_F(References, CancellingAllSparesOtherProcesses) {
  void* address = nullptr;
  orv_tRefId link, subscription;
  ASSERT_TRUE(ok(gdh_RefObjectInfo("Line-Drive", &address, &link, 0)));
  ASSERT_TRUE(ok(gdh_RefObjectInfo("Unknown.Value", &address, &subscription, 4)));

  auto other = other_process([&] {
    // No identity is asked for, so this link can only go with the call that cancels all.
    EXPECT_TRUE(ok(gdh_RefObjectInfo("Line-Drive", &address, nullptr, 0)));
    gdh_UnrefObjectInfoAll();
  });
  ASSERT_EQ(other.wait(), 0) << other.output();
  // Two processes linked Line-Drive. One link is left, and the two calls below show that both
  // references of this process still work.
  EXPECT_EQ(gdbroot->db->dl_lc, 1U);
  EXPECT_TRUE(ok(gdh_UnrefObjectInfo(link)));
  EXPECT_TRUE(ok(gdh_UnrefObjectInfo(subscription)));
}

TEST_F(References, SubscriptionToOwnDataReadsTheAttributeItself) {
  drive->Gears[2] = 42;
  const orv_sAttrRef gear = aref("Line-Drive.Gears[2]");
  orv_tSubid by_reference;
  ASSERT_EQ(gdh_SubRefObjectInfoAttrref(&gear, &by_reference), GDH__SUCCESS);

  for (const orv_tSubid sid : {by_reference, subscribe("Line-Drive.Gears[2]")}) {
    // Room for two elements, but the attribute has 4 bytes. Only the first becomes 42 and the
    // second keeps its -1.
    std::vector<orv_tInt32> got(2, -1);
    unsigned size = 0;
    EXPECT_TRUE(ok(gdh_SubData(sid, got.data(), 8)));
    EXPECT_EQ(got, (std::vector{42, -1}));
    EXPECT_TRUE(ok(gdh_SubSize(sid, &size)));
    EXPECT_EQ(size, 4U);
  }

  // Subscribing to an unknown name works. The failure appears when its data are read.
  orv_tInt32 value = 0;
  EXPECT_EQ(gdh_SubData(subscribe("Unknown.Value"), &value, sizeof value), HASH__NOTFOUND);
}

TEST_F(References, BufferedSubscriptionIsOldUntilEnoughDataArrive) {
  const orv_tSubid sid = subscribe("Line-Drive.Gears[0]");
  void* buffer = nullptr;
  void* again = nullptr;
  // The first call fixes the buffer at 8 bytes. Asking for 9 later is refused, while asking for 4
  // returns the same buffer.
  ASSERT_TRUE(ok(gdh_SubAssociateBuffer(sid, &buffer, 8)));
  EXPECT_EQ(gdh_SubAssociateBuffer(sid, &again, 9), GDH__SUBALRBUF);
  EXPECT_TRUE(ok(gdh_SubAssociateBuffer(sid, &again, 4)));
  EXPECT_EQ(again, buffer);

  orv_tInt32 value = -1;
  EXPECT_EQ(gdh_SubData(sid, &value, sizeof value), GDH__SUBOLD);

  // Stands in for a delivery: a record of 3 bytes is hung on the client and the client is marked
  // as no longer old.
  auto* record = orv::shm::allocate<net_sSubData>(nullptr, gdbroot->pool, 32);
  *record = {.size = 3, .data = {9}};
  auto* client = orv::shm::search<sub_sClient>(gdbroot->subc_ht, sid);
  client->subdata = orv::db::reference_of(record);
  client->old = false;
  // Four bytes are wanted and three are there, so nothing is copied, not even the part that
  // exists.
  EXPECT_EQ(gdh_SubData(sid, &value, sizeof value), GDH__SIZE);
  EXPECT_EQ(value, -1);

  EXPECT_TRUE(ok(gdh_SubData(sid, &value, 1)));
  // Only one byte was copied, so the other three still come from -1 and are masked off.
  EXPECT_EQ(value & 0xff, 9);
}

TEST_F(References, FailedCancellationIsInformationInAListAndAnErrorAlone) {
  const orv_tSubid gone = subscribe("Line-Drive.Speed");
  EXPECT_EQ(gdh_SubUnrefObjectInfo(gone), GDH__SUCCESS);
  // The lowest three bits of the status are replaced: 2 when one identity is cancelled alone, 3
  // when it fails as part of a list.
  EXPECT_EQ(gdh_SubUnrefObjectInfo(gone), (HASH__NOTFOUND & ~7) | 2);
  EXPECT_EQ(gdh_SubUnrefObjectInfo(orv_cNRefId), GDH__NOSUBCLI);

  std::vector ids{subscribe("Line-Drive.Speed"), gone, subscribe("Unknown.Value")};
  // Cancelling a subscription as a link is refused and leaves it alive, since the list below still
  // cancels it.
  EXPECT_EQ(gdh_DLUnrefObjectInfo(ids[0]), GDH__DLID);
  EXPECT_EQ(gdh_SubUnrefObjectInfoList(3, ids.data()), (HASH__NOTFOUND & ~7) | 3);
  // Cancelled identities are set to null. The one that failed keeps its value, so the caller can
  // tell which it was.
  EXPECT_EQ(ids, (std::vector{orv_cNRefId, gone, orv_cNRefId}));
}

}  // namespace
}  // namespace test
