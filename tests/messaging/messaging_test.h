// The fixture of the message system's tests.
#pragma once

#include <future>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "base/codes.h"
#include "messaging/qdb.h"
#include "standin/message_system.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait.h"

/// Expects a call, which is given `&sts`, to give false or null with `status`.
#define EXPECT_REFUSED(call, status) \
  do {                               \
    orv_tStatus sts = 0;             \
    EXPECT_FALSE(call);              \
    EXPECT_EQ(sts, status);          \
  } while (false)

namespace test {

inline constexpr orv_tNodeId kOwnNode = 0x00010102;
inline constexpr orv_tNodeId kOtherNode = 0x00010103;
inline constexpr qcom_sQid kRemoteQueue{110, kOtherNode};
inline constexpr qcom_sQid kNoSuchQueue{199, 0};
inline constexpr int kLongWait = 20000;

/// A node with an export queue and a link to `kOtherNode`. Once the queues of `make_queue` are deleted, each test must
/// have left the pool as it found it.
class MessagingTest : public IsolatedTest {
 protected:
  MessagingTest();
  void TearDown() override;

  qcom_sQid make_queue(qcom_eQtype type = qcom_eQtype_private, orv_tUInt32 quota = 0);

  /// A new private queue that is bound to `source`.
  qcom_sQid subscribe(const qcom_sQid& source, orv_tUInt32 quota = 0);

  /// The items allocated in the pool.
  static unsigned pool_items();

  LogCapture log;
  standin::MessageSystem system{{.nid = kOwnNode, .export_queue = true}};

 private:
  std::vector<qcom_sQid> queues_;
  unsigned items_at_start_;
};

/// Leaves the pool without room for anything, for a scope.
class FullPool {
 public:
  FullPool();
  ~FullPool();

  /// Makes room for one buffer with `size` bytes of data.
  void spare(orv_tUInt32 size);

 private:
  orv_tUInt32 extendsize_;
  std::vector<void*> items_;
};

/// Runs `body` as an application of its own, in a process that maps the database anew and leaves at the end.
ChildProcess start_peer(const std::function<void()>& body);

qdb_sQue* record_of(const qcom_sQid& qid);

/// Waits until a thread of any process sleeps on the queue.
[[nodiscard]] bool gets_a_sleeper(const qcom_sQid& qid);

/// Describes `text`, which must outlive the result, as a message.
qcom_sPut message(std::string_view text, const qcom_sQid& reply = qcom_cNQid);

/// The same in a buffer of `qcom_Alloc`.
qcom_sPut allocated_message(std::string_view text, const qcom_sQid& reply = qcom_cNQid);

orv_tStatus send(const qcom_sQid& qid, std::string_view text);

struct Received {
  orv_tStatus sts;
  qcom_sGet get;
  std::string text;
};

/// Gets a message in place and frees it.
Received receive(const qcom_sQid& qid, int tmo = qcom_cTmoNone);

/// Gets a message into a buffer of `capacity` bytes.
Received receive_copy(const qcom_sQid& qid, orv_tUInt32 capacity = 100);

/// Sends a request and frees the reply.
Received ask(const qcom_sQid& server, const qcom_sQid& waiting, std::string_view text, int tmo = kLongWait);

struct Exported {
  qdb_sBbuffer header;
  std::string text;
};

/// Takes the next message for another node, as the network process does.
Exported take_exported(int tmo = qcom_cTmoNone);

/// Delivers a message as the network process does, with each part after the first in a segment of its own.
void import_message(const qcom_sQid& qid, const std::vector<std::string>& parts, qdb_mBuffer flags = 0,
                    qdb_sInfo info = {});

template <class Function>
auto in_thread(Function function) {
  return std::async(std::launch::async, function);
}

}  // namespace test
