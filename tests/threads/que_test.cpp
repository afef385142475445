/*
 * Checks the work queue alone, at the end of a wait, and between several threads. Callers supply
 * the links, and the items are plain numbers disguised as pointers, which nothing dereferences. A
 * get that times out returns the item named for that case.
 */
#include "threads/que.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/status.h"

namespace {

void* item(std::intptr_t number) { return reinterpret_cast<void*>(number); }

TEST(WorkQueue, GivesItemsInOrderAndThenTheTimeOutItem) {
  const orv_tDeltaTime brief{0, 1'000'000};
  lst_sEntry links[3]{};
  orv_tStatus sts = 0;
  que_sQue* queue = que_Create(&sts, nullptr);
  ASSERT_EQ(sts, QUE__SUCCESS);

  que_Put(nullptr, queue, &links[0], item(1));
  // A null item is passed over: the second get below gives item 2.
  que_Put(nullptr, queue, &links[1], nullptr);
  que_Put(nullptr, queue, &links[2], item(2));

  EXPECT_EQ(que_Get(nullptr, queue, &brief, item(9)), item(1));
  EXPECT_EQ(que_Get(&sts, queue, nullptr, item(9)), item(2));
  EXPECT_EQ(sts, QUE__SUCCESS);
  EXPECT_EQ(que_Get(&sts, queue, &brief, item(9)), item(9));
  EXPECT_EQ(sts, ERRNO__TIMEDOUT);
  std::free(queue);
}

TEST(WorkQueue, AnItemThatArrivesAsTheWaitRunsOutIsASuccess) {
  const orv_tDeltaTime brief{0, 50'000'000};
  lst_sEntry link{};
  que_sQue queue;
  que_Create(nullptr, &queue);

  // Adds the item without a signal once the wait has begun, which clears the flag.
  queue.cond.f = true;
  // Declared after the queue and the link, so it is joined before they go. Writing to the list
  // directly wakes nobody, so the waiting get can find the item only when its time is up.
  const std::jthread late([&] {
    for (;; std::this_thread::yield()) {
      const orv::threads::MutexLock lock(&queue.mutex);
      if (!queue.cond.f) return void(lst_InsertPred(nullptr, &queue.lh, &link, item(1)));
    }
  });

  orv_tStatus sts = 0;
  while (que_Get(&sts, &queue, &brief, nullptr) == nullptr) continue;
  EXPECT_EQ(sts, QUE__SUCCESS);
}

TEST(WorkQueue, LosesNothingBetweenManyThreads) {
  constexpr int kPairs = 3;
  constexpr int kItemsEach = 5000;
  std::vector<lst_sEntry> links(kPairs * kItemsEach);
  std::vector<std::atomic<int>> times_taken(links.size());
  que_sQue queue;
  que_Create(nullptr, &queue);

  const auto produce = [&](int producer) {
    for (int i = producer * kItemsEach; i < (producer + 1) * kItemsEach; ++i) {
      // Numbers start at 1, as item 0 would be a null pointer.
      que_Put(nullptr, &queue, &links[i], item(i + 1));
    }
  };
  const auto consume = [&] {
    std::vector<std::intptr_t> last(kPairs, -1);
    for (int i = 0; i < kItemsEach; ++i) {
      orv_tStatus sts = 0;
      const std::intptr_t index = reinterpret_cast<std::intptr_t>(que_Get(&sts, &queue, nullptr, nullptr)) - 1;
      ASSERT_TRUE(orv::ok(sts));
      // Order holds for each producer by itself: index 7000 belongs to producer 1 and must exceed
      // the last one taken from it.
      EXPECT_LT(std::exchange(last[index / kItemsEach], index), index);
      ++times_taken[index];
    }
  };

  std::vector<std::jthread> threads;
  for (int pair = 0; pair < kPairs; ++pair) {
    threads.emplace_back(consume);
    threads.emplace_back(produce, pair);
  }
  threads.clear();

  EXPECT_TRUE(std::ranges::all_of(times_taken, [](int times) { return times == 1; }));
}

}  // namespace
