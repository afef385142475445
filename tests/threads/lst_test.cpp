/*
 * Checks the linked list through a fixture of four links and a head, walked in both directions
 * after a change. The head is a link of the same type but without an item, and inserting before it
 * appends at the end of the list. Most tests pass null for the mutex, and one shares the list
 * between two threads. The last test damages single pointers and expects the list's own assertions
 * to end the process.
 */
#include "threads/lst.h"

#include <functional>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "tests/support/child_process.h"

namespace {

/// The list holds `a`, `b` and `c`, whose items are their letters.
class List : public testing::Test {
 protected:
  // The middle letter goes in first. `a` is then put behind the head and so becomes the first, and
  // `c` before the head and so becomes the last.
  List() {
    lst_Init(nullptr, &head, nullptr);
    lst_InsertPred(nullptr, &head, &b, &letters[1]);
    lst_InsertSucc(nullptr, &head, &a, &letters[0]);
    lst_InsertPred(nullptr, &head, &c, &letters[2]);
  }

  /// Also walks backwards, to find the same.
  static std::string contents(lst_sEntry& list) {
    // A null item ends each loop. The second walk starts where the first stopped, which must be
    // the head again, or `backwards` would lack a letter.
    std::string forwards, backwards;
    lst_sEntry* link = &list;
    while (void* item = lst_Succ(nullptr, link, &link)) forwards += *static_cast<char*>(item);
    while (void* item = lst_Pred(nullptr, link, &link)) backwards.insert(0, 1, *static_cast<char*>(item));
    EXPECT_EQ(forwards, backwards);
    return forwards;
  }

  char letters[4] = "abc";
  lst_sEntry head{}, a{}, b{}, c{}, spare{};
};

TEST_F(List, ShrinksToNothing) {
  EXPECT_EQ(contents(head), "abc");
  EXPECT_TRUE(lst_IsSucc(nullptr, &a, &b));
  EXPECT_FALSE(lst_IsSucc(nullptr, &a, &c));

  lst_sEntry* removed = nullptr;
  EXPECT_EQ(lst_RemovePred(nullptr, &head, &removed), &letters[2]);
  EXPECT_EQ(removed, &c);
  EXPECT_FALSE(lst_HasOne(nullptr, &head));
  EXPECT_EQ(lst_RemoveSucc(nullptr, &head, nullptr), &letters[0]);
  EXPECT_TRUE(lst_HasOne(nullptr, &head));
  EXPECT_TRUE(lst_IsLinked(nullptr, &b));

  EXPECT_EQ(lst_Remove(nullptr, &b), &letters[1]);
  // A removed link counts as unlinked, so removing it again gives null and does no harm to the
  // list.
  EXPECT_EQ(lst_Remove(nullptr, &b), nullptr);
  EXPECT_TRUE(lst_IsEmpty(nullptr, &head));
  EXPECT_FALSE(lst_HasOne(nullptr, &head));
  EXPECT_EQ(lst_RemoveSucc(nullptr, &head, &removed), nullptr);
  EXPECT_EQ(removed, nullptr);
}

TEST_F(List, ALinkKeepsItsItemAndAnInsertNamesTheOtherNeighbour) {
  lst_Remove(nullptr, &a);
  // A null item leaves the link's former one in place. Going in behind `b`, `a` gets `c` as its
  // other neighbour, and later `c`, going in before `b`, gets the head.
  EXPECT_EQ(lst_InsertSucc(nullptr, &b, &a, nullptr), &c);
  lst_Remove(nullptr, &c);
  EXPECT_EQ(lst_InsertPred(nullptr, &b, &c, nullptr), &head);
  EXPECT_EQ(contents(head), "cba");
}

TEST_F(List, ANullLinkIsInitialisedWhenAskedIfItIsLinked) {
  EXPECT_TRUE(lst_IsNull(nullptr, &spare));
  EXPECT_FALSE(lst_HasOne(nullptr, &spare));
  EXPECT_FALSE(lst_IsLinked(nullptr, &spare));
  EXPECT_FALSE(lst_IsNull(nullptr, &spare));
}

TEST_F(List, MovesToAnotherHeadWithoutLosingItsMembers) {
  lst_Remove(nullptr, &a);
  EXPECT_EQ(lst_Move(nullptr, &head, &spare), &spare);
  // The head is empty by now, and moving it must not cost `spare` its two members.
  lst_Move(nullptr, &head, &spare);
  EXPECT_EQ(contents(head), "");
  EXPECT_EQ(contents(spare), "bc");

  lst_InsertPred(nullptr, &head, &a, nullptr);
  lst_Move(nullptr, &head, &spare);
  EXPECT_EQ(contents(spare), "abc");
}

TEST_F(List, IsSharedUnderItsMutex) {
  thread_sMutex mutex;
  thread_MutexInit(&mutex);
  const auto churn = [&](lst_sEntry* link) {
    // The removal is an argument, so it is complete before the insertion starts. The mutex is free
    // between the two, and the other thread may change the list there.
    for (int i = 0; i < 20'000; ++i) lst_InsertSucc(&mutex, &head, link, lst_Remove(&mutex, link));
  };
  { const std::jthread first(churn, &a), second(churn, &c); }
  // Both threads insert right behind the head, so `b` ends up last and the latest insertion comes
  // first.
  EXPECT_THAT(contents(head), testing::AnyOf("acb", "cab"));
}

TEST_F(List, ABrokenLinkEndsTheProcess) {
  const struct {
    lst_sEntry** pointer;
    lst_sEntry* value;
    std::function<void()> call;
    std::string condition;
  } cases[] = {
      {&spare.flink, &a, [&] { lst_InsertPred(nullptr, &head, &spare, nullptr); }, "checkInit(link)"},
      {&c.flink, &a, [&] { lst_InsertPred(nullptr, &head, &spare, nullptr); }, "pred->flink == succ"},
      {&head.flink, nullptr, [&] { lst_InsertSucc(nullptr, &head, &spare, nullptr); }, "check(succ)"},
      {&b.flink, &b, [&] { lst_Remove(nullptr, &b); }, "link->flink == link->blink"},
      {&a.flink, &c, [&] { lst_Remove(nullptr, &b); }, "pred->flink == link"},
      {&b.blink, nullptr, [&] { lst_RemoveSucc(nullptr, &head, nullptr); }, "check(succ_succ)"},
      {&b.flink, &a, [&] { lst_RemovePred(nullptr, &head, nullptr); }, "pred_pred->flink == pred"},
      {&a.blink, &c, [&] { lst_Move(nullptr, &head, &spare); }, "succ->blink == old"},
      {&spare.flink, &a, [&] { lst_IsNull(nullptr, &spare); },
       "(link->blink == NULL && link->flink == NULL) || (link->blink != NULL && link->flink != NULL)"},
  };

  for (const auto& broken : cases) {
    // The child breaks its own copy of the list, so each case starts from an intact one.
    const test::Outcome outcome = test::run_in_child([&] {
      *broken.pointer = broken.value;
      broken.call();
    });
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_THAT(outcome.output,
                testing::StartsWith("orv assertion (" + broken.condition + ") failed,\n    in file rt_lst, at line "));
  }
}

}  // namespace
