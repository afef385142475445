/*
 * Tests the thread wrapper against the running system: condition waits, sleeps, cancellation,
 * signal stacks and scheduling. Tests that change or read per-thread state run their checks on a
 * fresh thread, so the test runner's own thread keeps its settings. The helpers that read such
 * state ask about the calling thread, and so must be called on the thread under test. Where the
 * system refuses real-time or deadline scheduling, the test skips instead of failing.
 */
#include "threads/thread.h"

#include <sched.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <thread>

#include <gtest/gtest.h>

#include "classes/plc.h"
#include "tests/support/fake_clock.h"
#include "threads/sched_attr.h"
#include "threads/signal_stack.h"

namespace {

using namespace std::chrono_literals;
using orv::threads::MutexLock;
using orv::threads::SignalStack;

/// Runs `body` to its end on a thread that `thread_Create` starts.
void on_new_thread(std::function<void()> body) {
  // A lambda without captures converts to the plain function pointer that is needed here, so
  // `body` travels through the void pointer. Passing its address is sound because the join below
  // keeps this frame alive until the thread ends.
  const auto routine = [](void* function) -> void* {
    (*static_cast<std::function<void()>*>(function))();
    return nullptr;
  };
  thread_s thread;
  ASSERT_EQ(thread_Create(&thread, "test", routine, &body), ERRNO__SUCCESS);
  pthread_join(thread, nullptr);
}

sched_attr own_scheduling() {
  sched_attr attributes{};
  // Thread id 0 means the caller.
  sched_getattr(0, &attributes, sizeof attributes, 0);
  return attributes;
}

class Condition : public testing::Test {
 protected:
  Condition() {
    thread_MutexInit(&mutex);
    thread_CondInit(&cond);
  }

  thread_sMutex mutex;
  thread_sCond cond;
};

TEST_F(Condition, TellsHowAWaitEnded) {
  // The first field is seconds. A signalled wait of 100,000,000 s still reports as a limited one,
  // while one second more reports the same status as no timeout at all.
  const orv_tDeltaTime limited{100'000'000, 0}, unlimited{100'000'001, 0};
  const struct {
    const orv_tDeltaTime* timeout;
    bool signalled;
    orv_tStatus sts;
  } cases[] = {
      {nullptr, true, THREAD__SUCCESS},
      {nullptr, false, ERRNO__SUCCESS},
      {&unlimited, true, THREAD__SUCCESS},
      {&limited, true, ERRNO__SUCCESS},
  };

  for (const auto& c : cases) {
    // Held before the waker starts, so the waker cannot signal until the wait releases the mutex;
    // otherwise the signal could be lost and an unlimited wait would hang. The waker is declared
    // later, so it is joined before this lock is released.
    const MutexLock lock(&mutex);
    const std::jthread waker([&] {
      const MutexLock once_the_wait_has_begun(&mutex);
      // A bare pthread signal wakes the waiter without going through thread_CondSignal, and the
      // wait then reports a different status.
      c.signalled ? thread_CondSignal(&cond) : pthread_cond_signal(&cond.c);
    });
    EXPECT_EQ(thread_CondTimedWait(&cond, &mutex, c.timeout), c.sts);
  }
}

TEST_F(Condition, TimesOutByTheMachinesMonotonicClock) {
  const test::FakeClock has_no_say;
  // 20 ms, and a negative time that must expire at once.
  const orv_tDeltaTime brief{0, 20'000'000}, long_past{-4'000'000'000, -1};
  const MutexLock lock(&mutex);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(thread_CondTimedWait(&cond, &mutex, &brief), ERRNO__TIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
  EXPECT_EQ(thread_CondTimedWait(&cond, &mutex, &long_past), ERRNO__TIMEDOUT);
}

TEST(Threads, CanBeCancelledInASleep) {
  const auto sleep_for_ever = [](void*) -> void* {
    thread_Wait(nullptr);
    return nullptr;
  };
  thread_s thread;
  void* result = nullptr;

  ASSERT_EQ(thread_Create(&thread, nullptr, sleep_for_ever, nullptr), ERRNO__SUCCESS);
  EXPECT_EQ(thread_Cancel(&thread), ERRNO__SUCCESS);
  // A cancel that arrives before the sleep begins stays pending until the thread reaches a
  // cancellation point, so the order does not matter.
  pthread_join(thread, &result);
  EXPECT_EQ(result, PTHREAD_CANCELED);
}

stack_t own_signal_stack() {
  stack_t stack{};
  // With a null first argument this only queries.
  sigaltstack(nullptr, &stack);
  return stack;
}

void expect_same(const stack_t& stack, const stack_t& other) {
  EXPECT_EQ(stack.ss_sp, other.ss_sp);
  EXPECT_EQ(stack.ss_size, other.ss_size);
  EXPECT_EQ(stack.ss_flags, other.ss_flags);
}

TEST(Threads, HandleSignalsOnAStackOfTheirOwnThatTheyGiveBack) {
  on_new_thread([] {
    const stack_t given = own_signal_stack();
    EXPECT_EQ(given.ss_flags, 0);
    EXPECT_GE(given.ss_size, SignalStack::kLeastSize);
    {
      const SignalStack inner;
      EXPECT_NE(own_signal_stack().ss_sp, given.ss_sp);
    }
    expect_same(own_signal_stack(), given);
  });

  // One that had none has none again, and the freed memory is no longer its stack.
  std::thread([] {
    const stack_t none = own_signal_stack();
    { const SignalStack stack; }
    expect_same(own_signal_stack(), none);
  }).join();
}

TEST(Threads, SleepOnlyForAPositiveTime) {
  const test::FakeClock clock;
  for (const orv_tDeltaTime time : {orv_tDeltaTime{0, 0}, {0, -1}, {-1, 0}}) {
    EXPECT_EQ(thread_Wait(&time), THREAD__SUCCESS);
  }

  const orv_tDeltaTime time{0, 1'000'000};
  EXPECT_EQ(thread_Wait(&time), ERRNO__SUCCESS);
  // Exactly 1 ms: the three times above, zero or negative, added nothing to the clock.
  EXPECT_EQ(clock.elapsed(), 1ms);
}

TEST(Threads, ASignalCutsASleepShort) {
  const orv_tDeltaTime time{30, 0};
  // Without a handler, SIGALRM would end the process.
  std::signal(SIGALRM, [](int) {});
  // Repeats every millisecond, so an alarm that fires before the sleep starts is followed by
  // another that interrupts it.
  ualarm(1000, 1000);
  const orv_tStatus sts = thread_Wait(&time);
  ualarm(0, 0);
  EXPECT_EQ(sts, ERRNO__INTR);
}

TEST(Scheduling, PriorityCountsFromTheLowestAndIsInherited) {
  on_new_thread([] {
    // A priority beyond the range is clamped to the highest, 99.
    if (thread_SetPrio(nullptr, INT32_MAX) == ERRNO__PERM) GTEST_SKIP() << "real-time priority is refused";
    EXPECT_EQ(own_scheduling().sched_priority, 99U);

    EXPECT_EQ(thread_SetPrio(nullptr, 5), ERRNO__SUCCESS);
    on_new_thread([] {
      EXPECT_EQ(own_scheduling().sched_policy, unsigned{SCHED_FIFO});
      // Counting starts at the lowest FIFO priority, 1, so 5 becomes 1 + 5 = 6.
      EXPECT_EQ(own_scheduling().sched_priority, 6U);
    });
  });
}

TEST(Scheduling, DeadlineComesFromTheThreadObject) {
  on_new_thread([] {
    orv_sClass_PlcThread object{.ScanTime = 0.1F, .Deadline = 0.05F, .ScanTimeMax = 0.01F, .Max = 0.02F};
    const orv_tStatus sts = thread_SetDeadline(&object);
    if (sts == ERRNO__PERM || sts == ERRNO__BUSY) GTEST_SKIP() << "deadline scheduling is refused";

    const sched_attr attributes = own_scheduling();
    EXPECT_EQ(attributes.sched_policy, 6U);
    // The runtime comes from Max, 0.02 s, and not from the smaller ScanTimeMax, 0.01 s.
    EXPECT_EQ(attributes.sched_runtime, 20'000'000U);
    EXPECT_EQ(attributes.sched_deadline, 50'000'000U);
    EXPECT_EQ(attributes.sched_period, 100'000'000U);

    // A zero deadline falls back to the period, 0.1 s.
    object.Deadline = 0;
    EXPECT_EQ(thread_SetDeadline(&object), ERRNO__SUCCESS);
    EXPECT_EQ(own_scheduling().sched_deadline, 100'000'000U);
  });
}

TEST(Scheduling, WarnsOfARuntimeBeyondThePeriod) {
  // With Max not a number, ScanTimeMax supplies the 250 ms. The warning does not stop the call:
  // the kernel itself rejects a runtime longer than the period.
  const orv_sClass_PlcThread object{.Description = "Fast", .ScanTime = 0.1F, .ScanTimeMax = 0.25F, .Max = NAN};

  testing::internal::CaptureStderr();
  EXPECT_EQ(thread_SetDeadline(&object), ERRNO__INVAL);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning! PLC thread Fast has a period 100 ms shorter than its WCET 250 ms\nsched_setattr returned -1\n");
}

}  // namespace
