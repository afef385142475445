/*
 * Forks the clients of a network test, brings their results back, and checks after a connected
 * test that the lists and counters in shared memory still agree. A client attaches on its own,
 * runs the body and looks for lost buffers before it leaves. `TearDown` ends the network first and
 * then walks the cache queues, class pins and alarm lists under one database lock, so that all
 * these walks see the same state.
 */
#include "tests/support/network_test.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>

#include "db/gdb.h"
#include "messaging/qdb.h"

namespace test {
namespace {

using namespace orv;

// Set in the forked child only, so the parent's copy stays false. It lets a nested `in_client`
// call run its body on the spot instead of forking again.
bool is_client = false;

template <class Range>
std::size_t length_of(const Range& list) {
  return std::ranges::distance(list.begin(), list.end());
}

void expect_no_lost_buffers() {
  const messaging::ScopeLock lock;
  EXPECT_TRUE(pool_QisEmpty(nullptr, &qdb->pool, &qdb->ap->out_lh)) << "a buffer was neither sent nor freed";
  EXPECT_TRUE(pool_QisEmpty(nullptr, &qdb->pool, &qdb_Que(nullptr, &gdbroot->my_qid, nullptr)->read_lh))
      << "a reply was not freed";
}

// Three things must agree: the flag in each record, the number of records linked, and the count
// kept in the queue.
std::size_t checked_length(const gdb_sTouchQ& queue) {
  const auto records = db::list_of<gdb_sObject>(queue.lh, offsetof(gdb_sObject, u.c.cache_ll));
  for (const gdb_sObject* record : records) EXPECT_EQ(record->u.c.flags & gdb_mCo_inTouchList, queue.flags);
  EXPECT_EQ(length_of(records), queue.lc) << "queue " << queue.flags;
  return queue.lc;
}

// A record that has dropped out of its queue leaves the sum below `cvol_max`, and one counted
// twice pushes it above.
void expect_every_record_in_one_queue() {
  const gdb_sGlobal& directory = *gdbroot->db;
  std::size_t records = 0;
  for (const gdb_sTouchQ* queue :
       {&directory.cacheCom, &directory.cacheNew, &directory.cacheOld, &directory.cachePend, &directory.cacheFree})
    records += checked_length(*queue);
  for (const gdb_sNode* node : db::nodes()) records += checked_length(node->cacheNode);
  for (const gdb_sVolume* volume : db::volumes()) {
    if (volume->l.flags & gdb_mLv_isCached)
      records += checked_length(volume->u.c.cacheVol) + checked_length(volume->u.c.cacheLock);
  }
  EXPECT_EQ(records, directory.eval_init.cvol_max);
}

// The first pass counts children by parent. An object that is nobody's parent gets 0 from the
// map's `operator[]`, so leaves are checked as well.
void expect_true_child_counts(const gdb_sVolume& volume) {
  std::map<const gdb_sObject*, orv_tUInt32> children;
  for (const gdb_sObject* object : db::objects_of(volume)) ++children[db::parent_of(*object)];
  for (const gdb_sObject* object : db::objects_of(volume)) {
    EXPECT_EQ(object->u.c.nChild, children[object]) << object->g.f.name.orig;
    EXPECT_FALSE((object->u.c.flags & gdb_mCo_cachePend) && children[object] == 0) << object->g.f.name.orig;
  }
}

// `gdb_mCo_cacheFree` is in the mask but not in the expected value, so a freed object that is
// still linked fails even with its alarm bit set.
void expect_alarm_list(const pool_sQlink& head, orv_tUInt32 count, gdb_mCo bit) {
  const auto objects = db::list_of<gdb_sObject>(head, offsetof(gdb_sObject, u.c.sanc_ll));
  for (const gdb_sObject* object : objects) EXPECT_EQ(object->u.c.flags & (bit | gdb_mCo_cacheFree), bit);
  EXPECT_EQ(length_of(objects), count);
}

// A class version without subscriptions is looked up as 0, so a leftover pin on it fails too.
void expect_only_subscriptions_pin() {
  std::map<const gdb_sCclass*, orv_tUInt32> pins;
  for (const gdb_sNode* node : db::nodes()) {
    for (const sub_sClient* client : shm::members(gdbroot->pool, &node->subc_lh, &sub_sClient::subc_ll))
      ++pins[db::record_at<gdb_sCclass>(client->cclass)];
  }
  for (const gdb_sCclass* version : shm::members(gdbroot->pool, &gdbroot->db->cacheCclass.lh, &gdb_sCclass::cache_ll))
    EXPECT_EQ(version->lockCnt, pins[version]) << "class " << std::hex << version->key.cid;
}

}  // namespace

// `paused` lives until the return and so covers the fork. The child drops the inherited message
// handle and `gdbroot` before `gdh_Init`, so that it attaches anew rather than going on with its
// parent's.
ChildProcess start_client(const std::function<void()>& body) {
  const auto paused = standin::Network::pause();
  return ChildProcess([&] {
    is_client = true;
    messaging::drop_handle();
    gdbroot = nullptr;
    standin::check(gdh_Init("client"), "gdh_Init");

    body();
    expect_no_lost_buffers();
    qcom_Exit(nullptr);
  });
}

// The child writes to its own copy of `result`, so the bytes travel through a memory file that
// both processes have open. They also share its offset, which the child's `write` moves to the
// end; `pread` therefore names offset 0. If the client fails, `result` keeps what the caller put
// there.
void run_in_client(const std::function<void()>& body, ByteSpan result) {
  if (is_client) return body();

  const Descriptor file(memfd_create("result", MFD_CLOEXEC));
  ChildProcess client = start_client([&] {
    body();
    EXPECT_EQ(write(file.get(), result.data(), result.size()), std::ssize(result));
  });
  ASSERT_EQ(client.wait(), 0) << client.output();
  EXPECT_EQ(pread(file.get(), result.data(), result.size(), 0), std::ssize(result));

  // What the serving thread did for the client comes before what the test does next, also to the thread sanitizer.
  const auto served = standin::Network::pause();
}

void NetworkTest::connect(standin::PeerOptions options) {
  if (!node) start(true);
  network.emplace(*node, plant);
  peer = &network->add(mill, options);
}

void NetworkTest::TearDown() {
  if (!network) return;
  for (const standin::Exchange& sent : network->take_sent())
    EXPECT_NE(sent.sender, getpid()) << "subtype " << sent.request.subtype << " was not sent by a client";
  network.reset();
  expect_no_lost_buffers();

  const db::ScopeLock lock;
  expect_every_record_in_one_queue();
  expect_only_subscriptions_pin();
  for (const gdb_sVolume* volume : db::volumes()) {
    if (volume->l.flags & gdb_mLv_isCached) expect_true_child_counts(*volume);
  }
  for (const gdb_sNode* record : db::nodes()) {
    expect_alarm_list(record->sancAdd_lh, record->sancAdd_lc, gdb_mCo_sancAdd);
    expect_alarm_list(record->sancAct_lh, record->sancAct_lc, gdb_mCo_sancAct);
    expect_alarm_list(record->sancRem_lh, record->sancRem_lc, gdb_mCo_sancRem);
  }
}

std::size_t NetworkTest::items_in(const pool_sHead* pool) {
  std::size_t items = 0;
  for (const pool_sGsegment& segment : pool->gphp->seg) items += segment.alloccnt;
  return items;
}

}  // namespace test
