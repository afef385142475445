/*
 * Tests circular, doubly linked queues whose links hold pool references in place of addresses, so
 * one list can be walked through different mappings of the pool. A std::deque serves as the model
 * for random operations. Damaged links are tried in child processes, where a failed assertion ends
 * the child and the parent can still inspect the shared list.
 */
#include "shm/pool_queue.h"

#include <deque>
#include <random>

#include "tests/shm/shm_test.h"

namespace test {
namespace {

namespace shm = orv::shm;
using testing::ElementsAre;
using testing::HasSubstr;

struct Record {
  int value;
  // The link does not come first, so a conversion between link and record that forgets the offset
  // reads a wrong value.
  pool_sQlink link;
};

class PoolQueue : public PoolTest {
 protected:
  void SetUp() override {
    create(512, 512);
    head = pool_Qalloc(nullptr, pool);
  }

  pool_sQlink* make(int value) {
    auto* record = shm::allocate<Record>(nullptr, pool);
    record->value = value;
    // The link is left as allocated, which counts as null; the insert calls accept it in that
    // state but refuse one that is already linked.
    return &record->link;
  }

  pool_sQlink* append(int value) {
    pool_sQlink* link = make(value);
    // The list is circular, so inserting before the head puts the record at the tail.
    pool_QinsertPred(nullptr, pool, link, head);
    return link;
  }

  // The list pointer must belong to the same mapping as view, since the same head has another
  // address in another attachment.
  static std::deque<int> values(pool_sHead* view, const pool_sQlink* list) {
    std::deque<int> found;
    for (const Record* record : shm::members(view, list, &Record::link)) found.push_back(record->value);
    return found;
  }

  pool_sQlink* head = nullptr;
};

TEST_F(PoolQueue, BehavesLikeADequeInEveryProcess) {
  const auto other = attach();
  std::deque<int> model;
  std::mt19937 random(2);
  const auto value_of = [](pool_sQlink* link) { return shm::record_of(link, &Record::link)->value; };

  for (int step = 0; step < 400; ++step) {
    pool_sQlink* first = pool_Qsucc(nullptr, pool, head);
    pool_sQlink* last = pool_Qpred(nullptr, pool, head);
    // An empty model leaves just the two insertions to choose from; otherwise 2 and 3 remove from
    // the tail and the front.
    switch (random() % (model.empty() ? 2 : 4)) {
      case 0:
        // An insertion returns the neighbour the head had on that side before the call, hence the
        // lookups made ahead of the switch.
        ASSERT_EQ(pool_QinsertPred(nullptr, pool, make(step), head), last);
        model.push_back(step);
        break;
      case 1:
        ASSERT_EQ(pool_QinsertSucc(nullptr, pool, make(step), head), first);
        model.push_front(step);
        break;
      case 2:
        ASSERT_EQ(value_of(pool_QremovePred(nullptr, pool, head)), model.back());
        ASSERT_FALSE(pool_QisLinked(nullptr, pool, last));
        model.pop_back();
        break;
      default:
        ASSERT_EQ(value_of(pool_QremoveSucc(nullptr, pool, head)), model.front());
        ASSERT_FALSE(pool_QisLinked(nullptr, pool, first));
        model.pop_front();
    }
    // The head's own reference, kept in self, is what leads to the head in the second mapping.
    // Removed records are not freed, so at least 200 insertions push the list across several
    // segments.
    ASSERT_EQ(values(other.get(), shm::address<pool_sQlink>(other.get(), head->self)), model);
    ASSERT_EQ(pool_QisEmpty(nullptr, pool, head), model.empty());
    // An empty queue counts as having one, too.
    ASSERT_EQ(pool_QhasOne(nullptr, pool, head), model.size() <= 1);
  }
}

TEST_F(PoolQueue, ALinkThatIsAloneHasNothingToRemove) {
  pool_sQlink* link = make(1);
  EXPECT_TRUE(pool_QisNull(&sts, pool, link));
  // After pool_Qinit a link refers to itself: no longer null, yet without neighbours, so the
  // removals below return null.
  EXPECT_EQ(pool_Qinit(&sts, pool, link), pool_Reference(&sts, pool, link));
  EXPECT_FALSE(pool_QisNull(&sts, pool, link));
  for (const auto remove : {pool_Qremove, pool_QremovePred, pool_QremoveSucc}) {
    EXPECT_EQ(remove(&sts, pool, link), nullptr);
  }

  // This link lies on the stack, so no reference to it exists, and the call must leave its fields
  // as they are.
  pool_sQlink outside{1, 2, 3};
  EXPECT_EQ(pool_Qinit(&sts, pool, &outside), pool_cNRef);
  EXPECT_EQ(outside.self, 1U);
  EXPECT_EQ(sts, 0);
}

TEST_F(PoolQueue, MovesAllMembersToAnotherHead) {
  pool_sQlink* target = make(0);
  // The target was never initialised; moving even an empty queue to it makes it a valid empty
  // head.
  EXPECT_EQ(pool_Qmove(nullptr, pool, head, target), target);
  EXPECT_TRUE(pool_QisEmpty(nullptr, pool, target));

  for (const int value : {1, 2, 3}) append(value);
  pool_Qmove(nullptr, pool, head, target);

  EXPECT_THAT(values(pool, target), ElementsAre(1, 2, 3));
  EXPECT_TRUE(pool_QisEmpty(nullptr, pool, head));
}

TEST_F(PoolQueue, AWalkMayFreeTheMemberItIsAt) {
  // The view is built while the queue is empty and holds no snapshot, so it sees the members
  // appended later.
  const auto list = shm::members(pool, head, shm::Link<Record>{offsetof(Record, link)});
  EXPECT_EQ(list.first(), nullptr);
  for (const int value : {1, 2, 3, 4, 5}) append(value);

  // The iterator must fetch the next member before the body runs, because a removed and freed
  // record no longer leads on.
  for (Record* record : list) {
    if (record->value % 2 == 0) continue;
    pool_Qremove(nullptr, pool, &record->link);
    pool_Free(nullptr, pool, record);
  }

  EXPECT_THAT(values(pool, head), ElementsAre(2, 4));
  EXPECT_EQ(list.after(&list.first()->link), list.last());
  EXPECT_EQ(list.before(&list.first()->link), nullptr);
}

TEST_F(PoolQueue, ABrokenLinkEndsTheProcessBeforeAnythingChanges) {
  pool_sQlink* a = append(1);
  pool_sQlink* b = append(2);
  pool_sQlink* fresh = make(3);
  pool_sQlink* half_null = make(4);
  half_null->self = a->self;
  pool_sQlink copy = *a;
  // The queue is now broken in one direction: a still names b as successor, but b names itself as
  // predecessor. Inserting before b therefore finds pred == b, whose flink is the head and not b.
  b->blink = b->self;

  const struct {
    std::function<void()> call;
    std::string assertion;
    const char* logged = "";
  } cases[] = {
      {[&] { pool_QinsertPred(&sts, pool, a, head); }, "result"},
      {[&] { pool_QinsertPred(&sts, pool, make(5), b); }, "pred->flink == succ->self"},
      {[&] { pool_QinsertSucc(&sts, pool, make(5), a); }, "succ->blink == pred->self"},
      {[&] { pool_QinsertSucc(&sts, pool, make(5), fresh); }, "checkQ(php, succ)", "item == NULL"},
      {[&] { pool_Qremove(&sts, pool, a); }, "succ->blink == item->self"},
      {[&] { pool_Qremove(&sts, pool, b); }, "item->flink == item->blink"},
      {[&] { pool_QremoveSucc(&sts, pool, head); }, "succ_succ->blink == succ->self"},
      {[&] { pool_QremovePred(&sts, pool, head); }, "pred_pred->flink == pred->self"},
      {[&] { pool_Qsucc(&sts, pool, a); }, "succ->blink == item->self"},

      {[&] { pool_Qpred(&sts, pool, &copy); }, "checkQ(php, item)", "item != pool_Address(NULL, php, item->self)"},
      {[&] { pool_Qmove(&sts, pool, a, make(5)); }, "succ->blink == old->self"},
      {[&] { pool_QisLinked(&sts, pool, fresh); }, "checkQ(php, item)", "item->self == pool_cNRef"},
      {[&] { pool_QisNull(&sts, pool, half_null); }, "item->self == pool_cNRef"},
      // Last, since the pool is shared with the child: a successor that misplaces itself.
      {[&] {
         b->self = a->self;
         pool_Qsucc(&sts, pool, a);
       },
       "checkQ(php, succ)", "item != pool_Address(NULL, php, item->self)"},
  };
  // The last case overwrites b->self in shared memory, so the parent needs the value for its
  // repair.
  const pool_tRef b_self = b->self;
  for (const auto& c : cases) {
    const Outcome outcome = run_in_child(c.call);
    EXPECT_EQ(outcome.exit_code, 1) << c.assertion;
    EXPECT_THAT(outcome.output, HasSubstr("orv assertion (" + c.assertion + ") failed,\n    in file rt_pool"));
    EXPECT_THAT(outcome.output, HasSubstr(c.logged));
  }

  b->self = b_self;
  b->blink = a->self;
  // Once those two fields are mended the walk gives 1, 2, which shows that the refused calls had
  // linked or unlinked nothing.
  EXPECT_THAT(values(pool, head), ElementsAre(1, 2));
}

}  // namespace
}  // namespace test
