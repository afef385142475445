/*
 * Tests the hash table that processes share through a pool. The hash_sGtable and the records lie
 * in the pool, while each user builds a hash_sTable of its own over them with hash_Create, which
 * also takes the functions for user keys. Records are linked into their bucket through a link
 * inside them and are found by the key at a fixed offset. The tests cover table sizes, the kinds
 * of keys, agreement with a std::map seen through a second mapping, damaged buckets and the
 * statistics.
 */
#include "shm/hash.h"

#include <cstring>
#include <map>
#include <random>
#include <span>

#include "base/bytes.h"
#include "base/cdh.h"
#include "base/text.h"
#include "tests/shm/shm_test.h"

namespace test {
namespace {

namespace shm = orv::shm;
using testing::HasSubstr;
using namespace std::string_literals;

// The largest key is 76 bytes, so the link starts at 4 + 76 = 80 and the record takes 104 bytes.
// The statistics at the end print these offsets.
struct Record {
  int value;
  char key[sizeof(cdh_sFamily)];
  pool_sQlink link;
};

// Gives the raw bytes of the value, with zeros inside kept, because keys are copied and compared
// as memory.
std::string key_of(const auto& value) { return {reinterpret_cast<const char*>(&value), sizeof value}; }

cdh_sObjName name(const char* orig, const char* norm, orv_tUInt32 pack) {
  cdh_sObjName result{};
  orv::copy_text(result.orig, orig);
  orv::copy_text(result.norm, norm);
  result.pack.key = pack;
  return result;
}

/// `name`, with a byte after the terminator of its upper-case form, which a comparison of texts ignores.
cdh_sObjName with_tail(cdh_sObjName name) {
  name.norm[sizeof name.norm - 1] = 'X';
  return name;
}

class HashTable : public PoolTest {
 protected:
  void SetUp() override { create(4096, 4096); }

  // Each call sets up a new table in the pool and points the fixture's `table` at it, so records
  // of an earlier table are no longer found. Gives nullptr, with the reason in `sts`, when the
  // buckets cannot be allocated.
  hash_sTable* make_table(size_t size, hash_eKey kind, size_t key_size = 4) {
    shared = shm::allocate<hash_sGtable>(nullptr, pool);
    hash_Init(shared, size, key_size, sizeof(Record), offsetof(Record, key), offsetof(Record, link), kind);
    return hash_Create(&sts, pool, &table, shared);
  }

  // Also serves to hold a key for a search, without being inserted. The key must fit the 76 bytes
  // of the field.
  Record* make_record(const std::string& key) {
    auto* record = shm::allocate<Record>(nullptr, pool);
    std::memcpy(record->key, key.data(), key.size());
    return record;
  }

  hash_sGtable* shared = nullptr;
  hash_sTable table{};
};

TEST_F(HashTable, HasAnOddPrimeNumberOfBuckets) {
  // The size is raised to the next odd prime, with 1 allowed: 9 is odd but not prime and becomes
  // 11, and 24 passes 25 and 27 on its way to 29.
  const std::pair<size_t, size_t> sizes[] = {{0, 1}, {1, 1}, {2, 3}, {9, 11}, {24, 29}, {100, 101}};
  for (const auto& [asked, made] : sizes) {
    ASSERT_EQ(make_table(asked, hash_eKey__), &table);
    EXPECT_EQ(sts, HASH__SUCCESS);
    EXPECT_EQ(shared->size, made);
  }

  // A bucket head takes 24 bytes, so these would need about 4.8 GB, more than the pool gives in
  // one piece. The next call fails in the same way without a place for the status.
  EXPECT_EQ(make_table(200'000'000, hash_eKey_int32), nullptr);
  EXPECT_EQ(sts, POOL__TOOBIG);
  EXPECT_EQ(hash_Create(nullptr, pool, &table, shared), nullptr);
}

TEST_F(HashTable, EachKindOfKeyHasItsFixedBucketAndItsEquality) {
  const cdh_sObjName pump = name("Pump", "PUMP", 0x50501204);
  // `equal` differs from `key` just where the comparison must not look: behind the key size,
  // behind the terminator of a text, or in the original spelling of a name. The int32 case uses an
  // eight-byte value whose low four bytes match on a little-endian host. Each entry of `different`
  // changes one part that does count.
  const struct {
    hash_eKey kind;
    size_t key_size;
    std::string key;
    int bucket_of_101;
    std::string equal;
    std::vector<std::string> different;
  } cases[] = {
      {hash_eKey_uint16, 2, "\xFE\xFF"s, 56, "\xFE\xFF\x01"s, {"\xFE\x7F"s}},
      {hash_eKey_memcmp, 3, "\x80\x00\xFF"s, 39, "\x80\x00\xFF\x01"s, {"\x80\x00\xFE"s}},
      {hash_eKey_strncmp, 8, "ab\xE5\0x"s, 99, "ab\xE5\0y"s, {"ab\xE5z"}},
      {hash_eKey_strncmp, 2, "abc", 82, "abd", {"a"}},
      {hash_eKey_int32, 4, key_of(0xFEDCBA98), 14, key_of(0x1FEDCBA98), {key_of(0x7EDCBA98)}},
      {hash_eKey_oid,
       8,
       key_of(orv_tOid{0xFFFFFFF0, 0x10102}),
       6,
       key_of(orv_tOid{0xFFFFFFF0, 0x10102}),
       {key_of(orv_tOid{0xFFFFFFF0, 1}), key_of(orv_tOid{1, 0x10102})}},
      {hash_eKey_objName,
       68,
       key_of(pump),
       21,
       key_of(with_tail(name("pump", "PUMP", 0x50501204))),
       {key_of(name("Pump", "PUMP", 1)), key_of(name("Pump", "PMUP", 0x50501204))}},
      {hash_eKey_family,
       76,
       key_of(cdh_sFamily{pump, {7, 0x10102}}),
       71,
       key_of(cdh_sFamily{with_tail(pump), {7, 0x10102}}),
       {key_of(cdh_sFamily{pump, {8, 0x10102}}), key_of(cdh_sFamily{pump, {7, 1}}),
        key_of(cdh_sFamily{name("Pump", "PMUP", 0x50501204), {7, 0x10102}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Record* record = make_record(c.key);
    hash_Insert(&sts, make_table(101, c.kind, c.key_size), record);
    // The record is alone in its bucket, so its backward link names the bucket head. This pins the
    // hash function to a known number.
    EXPECT_EQ(record->link.blink, table.tp[c.bucket_of_101].self);
    EXPECT_EQ(hash_Search(&sts, &table, make_record(c.equal)->key), record);

    // With one bucket only the comparison keeps keys apart.
    hash_Insert(&sts, make_table(1, c.kind, c.key_size), make_record(c.key));
    for (const std::string& key : c.different) EXPECT_EQ(hash_Search(&sts, &table, make_record(key)->key), nullptr);
  }
}

TEST_F(HashTable, BehavesLikeAMapInEveryProcess) {
  const auto other_pool = attach();
  make_table(20, hash_eKey_int32);
  hash_sTable other{};
  // Built over the table that is already set up, so both views must see the same records, each at
  // its own addresses.
  hash_Create(&sts, other_pool.get(), &other, shared);
  std::map<int, int> model;
  // The fixed seed makes a failing step repeatable.
  std::mt19937 random(3);

  for (int step = 0; step < 1000; ++step) {
    const int key = random() % 60;
    Record* record = make_record(key_of(key));
    record->value = step;
    if (random() % 2 == 0) {
      const bool is_new = model.emplace(key, step).second;
      ASSERT_EQ(hash_Insert(&sts, &table, record), is_new ? record : nullptr);
      ASSERT_EQ(sts, is_new ? HASH__SUCCESS : HASH__DUPLICATE);
    } else {
      const bool was_there = model.erase(key) == 1;
      // Removal goes by key: `record` is new and was not inserted, yet it is what the call
      // returns, in place of the record it unlinked.
      ASSERT_EQ(hash_Remove(&sts, &table, record), was_there ? record : nullptr);
      ASSERT_EQ(sts, was_there ? HASH__SUCCESS : HASH__NOTFOUND);
    }

    const int wanted = random() % 60;
    const Record* found = shm::search<Record>(&other, wanted);
    // Steps count from 0, so -1 can stand for a missing key. A duplicate must not have replaced
    // the value of the first insertion.
    ASSERT_EQ(found != nullptr ? found->value : -1, model.contains(wanted) ? model[wanted] : -1);
    ASSERT_EQ(shared->entries, model.size());
    // A head that links to itself is an empty bucket, so the others are the used ones.
    ASSERT_EQ(shared->used_buckets, std::count_if(table.tp, table.tp + shared->size,
                                                  [](const pool_sQlink& head) { return head.flink != head.self; }));
  }
}

TEST_F(HashTable, ASearchEndsTheProcessAtABucketThatIsNotWhereItSays) {
  make_table(5, hash_eKey_int32);
  for (const int key : {1, 2}) hash_Insert(&sts, &table, make_record(key_of(key)));

  // Each head names its neighbour.
  const auto shift_heads = [&](pool_tRef by) {
    for (pool_sQlink& bucket : std::span(table.tp, shared->size)) bucket.self += by;
  };
  const int key = 2;
  // The pool is shared with the child, so the heads are changed here and put back after it ends.
  // Going back adds the negated unsigned size, which wraps around to a subtraction.
  shift_heads(sizeof(pool_sQlink));
  const Outcome outcome = run_in_child([&] { hash_Search(&sts, &table, &key); });
  shift_heads(-sizeof(pool_sQlink));
  EXPECT_EQ(outcome.exit_code, 1) << outcome.output;
  EXPECT_THAT(outcome.output, HasSubstr("orv assertion (checkQ(php, item)) failed,\n    in file rt_pool"));
  EXPECT_THAT(outcome.output, HasSubstr("item != pool_Address(NULL, php, item->self)"));
  // With the heads restored the same search succeeds, so the shift alone caused the assertion.
  EXPECT_NE(shm::search<Record>(&table, key), nullptr);
}

TEST_F(HashTable, UserKeysNeedBothFunctions) {
  const hash_tCompare same_letter = [](const void* key, void* record) -> orv_tBoolean {
    // Setting bit 0x20 folds the case of a letter: 'A' is 0x41 and becomes 0x61, the same as 'a'.
    return (orv::load<char>(key) | 0x20) == (static_cast<Record*>(record)->key[0] | 0x20);
  };
  const hash_tXform last_bucket = [](const void*, size_t size) -> orv_tUInt32 { return size - 1; };
  // Valid buckets run from 0 to size - 1, so this result is one past the end.
  const hash_tXform no_bucket = [](const void*, size_t size) -> orv_tUInt32 { return size; };
  make_table(5, hash_eKey_user);
  Record* record = make_record("a");

  hash_Insert(&sts, hash_Create(&sts, pool, &table, shared, same_letter, last_bucket), record);
  EXPECT_EQ(record->link.blink, table.tp[4].self);
  EXPECT_EQ(hash_Search(&sts, &table, "A"), record);

  const std::pair<hash_tCompare, hash_tXform> unusable[] = {
      {nullptr, last_bucket}, {same_letter, nullptr}, {same_letter, no_bucket}};
  for (const auto& [compare, xform] : unusable) {
    // Creating the table accepts these pairs; the process ends at the first search that needs
    // them.
    hash_Create(&sts, pool, &table, shared, compare, xform);
    expect_bugcheck(HASH__BUGCHECK, "", [&] { hash_Search(&sts, &table, "A"); });
  }
}

TEST_F(HashTable, PrintsItsStatistics) {
  make_table(1, hash_eKey_int32);
  const auto printed = [&] { return run_in_child([&] { hash_Print(&sts, &table); }).output; };
  // Nothing has been searched yet, so the mean must come out as zero and not as a division by
  // zero.
  EXPECT_THAT(printed(), HasSubstr("  mean_depth......: 0.000000\n"));

  // In the single bucket the inserts compare 0, 1 and 2 records, and the search and the removal 4
  // together, which makes 7 comparisons. Five lookups give a mean depth of 7 / 5 = 1.4. The three
  // inserts count as no_finds, since an insert looks for a duplicate first.
  for (const int key : {1, 2, 3}) hash_Insert(&sts, &table, make_record(key_of(key)));
  shm::search<Record>(&table, 1);
  hash_Remove(&sts, &table, make_record(key_of(3)));

  EXPECT_EQ(printed(), R"(  size............: 1
  key_size........: 4
  record_size.....: 104
  key_offset......: 4
  link_offset.....: 80
  key_type........: 6
  xforms..........: 5
  comps...........: 7
  max_depth.......: 3
  mean_depth......: 1.400000
  inserts.........: 3
  removes.........: 1
  searchs.........: 1
  used_buckets....: 1
  max_used_buckets: 1
  entries.........: 2
  max_entries.....: 3
  finds...........: 2
  no_finds........: 3
  inits...........: 1
)");
}

}  // namespace
}  // namespace test
