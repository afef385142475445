// What the tests of sections and pools share.
#pragma once

#include <sys/sem.h>
#include <sys/shm.h>

#include <filesystem>
#include <memory>
#include <string>

#include <gmock/gmock.h>

#include "base/codes.h"
#include "shm/pool.h"
#include "tests/support/child_process.h"
#include "tests/support/isolated_test.h"
#include "tests/support/log_capture.h"

namespace test {

// This lookup and the next pass no IPC_CREAT, so they create nothing and give -1 when nothing has
// the key. The key comes from ftok, so the anchor file must exist.
inline int segment_of(const std::string& anchor) { return shmget(ftok(anchor.c_str(), 'P'), 0, 0); }
inline int semaphore_of(const std::string& anchor) { return semget(ftok(anchor.c_str(), 'P'), 0, 0); }
// IPC_RMID marks the segment; processes still attached keep their mapping until the last one
// detaches.
inline void remove_segment_of(const std::string& anchor) { shmctl(segment_of(anchor), IPC_RMID, nullptr); }

class SectionTest : public IsolatedTest {
 protected:
  std::string anchor(const std::string& file) const { return path_of(file) + "_" + bus_id().substr(0, 3); }

  LogCapture log;
};

class PoolTest : public SectionTest {
 protected:
  /// Creates `pool`.
  void create(size_t initsize, size_t extendsize) {
    ASSERT_EQ(pool_Create(nullptr, pool, path_of("pool").c_str(), initsize, extendsize), pool);
  }

  /// Another handle of the pool, with its segments at other addresses: the view of another process.
  std::unique_ptr<pool_sHead> attach() const {
    auto other = std::make_unique<pool_sHead>();
    // Sizes of 0 attach to the pool that create() made, so create() has to come first.
    EXPECT_NE(pool_Create(nullptr, other.get(), path_of("pool").c_str(), 0, 0), nullptr);
    return other;
  }

  static void expect_bugcheck(orv_tStatus code, const std::string& text, const std::function<void()>& misuse) {
    const Outcome outcome = run_in_child(misuse);
    // An exit status keeps 8 bits: a code of 0x1234 arrives as 0x34.
    EXPECT_EQ(outcome.exit_code, code & 0xFF) << outcome.output;
    EXPECT_THAT(outcome.output, testing::HasSubstr("orv bugcheck: " + text));
  }

  std::unique_ptr<pool_sHead> handle = std::make_unique<pool_sHead>();
  // Points into `handle`, which must stay declared above it, as members are initialised in that
  // order.
  pool_sHead* const pool = handle.get();
  orv_tStatus sts = 0;
};

}  // namespace test
