/*
 * Implements the fixture and the helpers with which the tests play applications, the network
 * process and a full pool. `send`, `receive` and `ask` use the public calls, while `take_exported`
 * and `import_message` work on the database directly and therefore hold its lock. Results are
 * copied out before a buffer is freed, so a test never has to release what a helper gave it. The
 * fixture counts the pool's items before and after each test, which turns a forgotten buffer into
 * a failure.
 */
#include "tests/messaging/messaging_test.h"

#include <algorithm>
#include <limits>
#include <utility>

using orv::messaging::data_of;
using orv::messaging::ScopeLock;

namespace test {
namespace {

// Once the data is freed, `get.data` is good only for comparing addresses. Null data leaves the
// text empty.
Received read_and_free(orv_tStatus sts, const qcom_sGet& get, void* data) {
  Received received{sts, get};
  if (data != nullptr) {
    received.text.assign(static_cast<const char*>(data), get.size);
    EXPECT_TRUE(qcom_Free(nullptr, data));
  }
  return received;
}

// The caller holds the lock. The buffer is returned detached, ready to be put into a queue or a
// list of segments.
qdb_sBuffer* buffer_with(qdb_eBuffer type, std::string_view text) {
  qdb_sBuffer* buffer = qdb_Alloc(nullptr, type, text.size());
  std::ranges::copy(text, static_cast<char*>(data_of(buffer)));
  return qdb_DetachBuffer(nullptr, buffer);
}

}  // namespace

MessagingTest::MessagingTest() {
  system.set_link(kOtherNode);
  // Counted after the link is set, so that whatever the setup allocates belongs to the baseline.
  items_at_start_ = pool_items();
}

void MessagingTest::TearDown() {
  // A queue that the test has already deleted is merely refused, which is why the result is
  // ignored.
  for (const qcom_sQid& qid : queues_) qcom_DeleteQ(nullptr, &qid);
  EXPECT_EQ(pool_items(), items_at_start_);
}

qcom_sQid MessagingTest::make_queue(qcom_eQtype type, orv_tUInt32 quota) {
  // The zero index asks for an automatic one, and `qcom_CreateQ` writes the identity it chose
  // back.
  qcom_sQid qid{};
  const qcom_sQattr attributes{type, quota};
  EXPECT_TRUE(qcom_CreateQ(nullptr, &qid, &attributes, "test"));
  return queues_.emplace_back(qid);
}

qcom_sQid MessagingTest::subscribe(const qcom_sQid& source, orv_tUInt32 quota) {
  const qcom_sQid target = make_queue(qcom_eQtype_private, quota);
  EXPECT_TRUE(qcom_Bind(nullptr, &target, &source));
  return target;
}

unsigned MessagingTest::pool_items() {
  const ScopeLock lock;
  unsigned items = 0;
  for (const pool_sGsegment& segment : qdb->pool.gphp->seg) items += segment.alloccnt;
  return items;
}

FullPool::FullPool() {
  const ScopeLock lock;
  // With an extension size this large the pool cannot grow, so it stays full once its segments are
  // used up.
  extendsize_ = std::exchange(qdb->pool.gphp->extendsize, std::numeric_limits<orv_tUInt32>::max());

  orv_tStatus sts = 0;
  // The large pieces take most of the room in few steps, and the pieces of one byte fill the gaps
  // they leave. The first item is therefore one of 4096 bytes, on which `spare` relies.
  for (const orv_tUInt32 size : {4096, 1})
    while (void* item = pool_Alloc(&sts, &qdb->pool, size)) items_.push_back(item);
}

FullPool::~FullPool() {
  const ScopeLock lock;
  // The old size has to return and the items have to go before the fixture counts the pool, so the
  // object must live inside the test body.
  qdb->pool.gphp->extendsize = extendsize_;
  for (void* item : items_) pool_Free(nullptr, &qdb->pool, item);
}

void FullPool::spare(orv_tUInt32 size) {
  const ScopeLock lock;
  pool_Free(nullptr, &qdb->pool, items_.front());
  // The first item is replaced by one that is shorter by a pool entry, a buffer header and `size`.
  // The end that becomes free holds just one such buffer; `spare(0)` leaves room for the headers
  // alone.
  items_.front() = pool_Alloc(nullptr, &qdb->pool, 4096 - sizeof(pool_sEntry) - sizeof(qdb_sBuffer) - size);
}

ChildProcess start_peer(const std::function<void()>& body) {
  return ChildProcess([&] {
    // The child starts with the parent's handle and would otherwise act as the same application.
    // If `qcom_Init` fails, the assertion leaves the lambda and `body` does not run.
    orv::messaging::drop_handle();
    ASSERT_TRUE(qcom_Init(nullptr, nullptr, "peer"));
    body();
    qcom_Exit(nullptr);
  });
}

// The lock is released on return, so the pointer holds only as long as nobody deletes the queue.
qdb_sQue* record_of(const qcom_sQid& qid) {
  const ScopeLock lock;
  return qdb_Que(nullptr, &qid, nullptr);
}

bool gets_a_sleeper(const qcom_sQid& qid) {
  return eventually([&] {
    const ScopeLock lock;
    // The queue is looked up in every round, because a peer may not have created it yet.
    const qdb_sQue* queue = qdb_Que(nullptr, &qid, nullptr);
    return queue != nullptr && queue->lock.waiting != 0;
  });
}

qcom_sPut message(std::string_view text, const qcom_sQid& reply) {
  // The text is not copied. The cast only satisfies the type of the field.
  return {.reply = reply, .size = static_cast<orv_tUInt32>(text.size()), .data = const_cast<char*>(text.data())};
}

qcom_sPut allocated_message(std::string_view text, const qcom_sQid& reply) {
  qcom_sPut put = message(text, reply);
  put.data = qcom_Alloc(nullptr, put.size);
  std::ranges::copy(text, static_cast<char*>(put.data));
  return put;
}

orv_tStatus send(const qcom_sQid& qid, std::string_view text) {
  orv_tStatus sts = 0;
  const qcom_sPut put = message(text);
  const bool sent = qcom_Put(&sts, &qid, &put);
  // The returned value and the status must always tell the same story.
  EXPECT_EQ(sent, sts == QCOM__SUCCESS);
  return sts;
}

Received receive(const qcom_sQid& qid, int tmo) {
  orv_tStatus sts = 0;
  qcom_sGet get{};
  void* data = qcom_Get(&sts, &qid, &get, tmo);
  return read_and_free(sts, get, data);
}

Received receive_copy(const qcom_sQid& qid, orv_tUInt32 capacity) {
  std::vector<char> buffer(capacity);
  // A buffer and its size in `get` select copying. The buffer ends with this function, so
  // `get.data` must not be followed afterwards.
  Received received{.get = {.maxSize = capacity, .data = buffer.data()}};
  if (const void* data = qcom_Get(&received.sts, &qid, &received.get, qcom_cTmoNone)) {
    EXPECT_EQ(data, buffer.data());
    received.text.assign(buffer.data(), received.get.size);
  }
  return received;
}

Received ask(const qcom_sQid& server, const qcom_sQid& waiting, std::string_view text, int tmo) {
  orv_tStatus sts = 0;
  const qcom_sPut put = message(text, waiting);
  qcom_sGet get{};
  // `waiting` is both the reply address in the message and the queue on which the call sleeps.
  void* data = qcom_Request(&sts, &server, &put, &waiting, &get, tmo, 0);
  return read_and_free(sts, get, data);
}

Exported take_exported(int tmo) {
  const ScopeLock lock;
  qdb_sBuffer* buffer = qdb_Get(nullptr, orv::messaging::export_queue(), tmo, nullptr, 0);
  // An empty text thus tells the tests that nothing was exported.
  if (buffer == nullptr) return {};

  const Exported exported{buffer->b, {static_cast<const char*>(data_of(buffer)), buffer->b.info.size}};
  qdb_Free(nullptr, buffer);
  return exported;
}

void import_message(const qcom_sQid& qid, const std::vector<std::string>& parts, qdb_mBuffer flags, qdb_sInfo info) {
  const ScopeLock lock;
  qdb_sBuffer* base = buffer_with(qdb_eBuffer_base, parts.front());
  base->c.flags = flags | qdb_mBuffer_imported;
  base->b.info = info;
  // Assigning `info` overwrites the size, so it is set afterwards. It then grows with each
  // segment: "abc", "defg" and "hi" give 3 + 4 + 2 = 9. `parts` must hold at least one text.
  base->b.info.size = parts.front().size();

  for (const std::string& part : std::span(parts).subspan(1)) {
    qdb_sBuffer* segment = buffer_with(qdb_eBuffer_segment, part);
    // Inserting before the list head appends at the end, which keeps the parts in order.
    pool_QinsertPred(nullptr, &qdb->pool, &segment->s.seg_ll, &base->b.seg_lh);
    base->c.flags |= qdb_mBuffer_segmented;
    base->b.info.size += part.size();
  }
  EXPECT_TRUE(qdb_Put(nullptr, base, qdb_Que(nullptr, &qid, nullptr)));
}

}  // namespace test
