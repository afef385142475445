/*
 * Keeps records in hash buckets that lie in a shared pool, each bucket being the head of a
 * circular queue. A record carries its own key and link at fixed offsets, so it is linked in place
 * and not copied. hash_sGtable holds the shared settings, counters and bucket reference, while
 * hash_sTable is a handle with direct addresses and callbacks. hash_Init() must come first, then
 * hash_Create(), which makes the buckets once and fills the handle. Searching, inserting and
 * removing all go through look_up(), which also updates the shared counters, so even a search
 * writes to the table.
 */
#include "shm/hash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "base/bugcheck.h"
#include "base/bytes.h"
#include "base/cdh.h"
#include "base/codes.h"
#include "base/status.h"
#include "base/text.h"
#include "shm/queue_links.h"

using namespace orv;

namespace {

constexpr Module kModule{"rt_hash"};

/// What one pool item can hold.
constexpr orv_tUInt64 kMaxBuckets = std::numeric_limits<orv_tUInt32>::max() / sizeof(pool_sQlink);

// All processes of a node share the buckets, so the hash formulas are as fixed as the layouts.

constexpr orv_tUInt32 scramble(orv_tUInt32 word) { return (word * 127) ^ (word * 131); }

// Wraps at 32 bits; "ab" gives 97 * 4 + 98 = 486. The signed cast keeps the result the same
// whether or not plain char is signed. A byte with 16 or more behind it is shifted out and has no
// effect.
orv_tUInt32 sum_of(std::string_view bytes) {
  orv_tUInt32 sum = 0;
  for (const char byte : bytes) sum = sum * 4 + static_cast<orv_tUInt32>(static_cast<signed char>(byte));
  return sum;
}

template <class Key>
const Key& as(const void* key) {
  return *static_cast<const Key*>(key);
}

orv_tUInt32 hash_of(const cdh_sFamily& family) {
  return scramble(family.name.pack.key) ^ scramble(family.poid.oix) ^ scramble(family.poid.vid);
}

// Must agree with has_key(): keys that compare equal there need equal hashes, or a record is
// sought in the wrong bucket. A change to one switch therefore needs a matching one in the other.
orv_tUInt32 hash_of(const hash_sGtable& table, const void* key) {
  const auto* bytes = static_cast<const char*>(key);
  switch (table.key_type) {
    case hash_eKey_uint16: return scramble(load<orv_tUInt16>(key));
    case hash_eKey_memcmp: return sum_of({bytes, table.key_size});
    case hash_eKey_strncmp: return sum_of(text_of({bytes, table.key_size}));
    case hash_eKey_objName: return scramble(as<cdh_sObjName>(key).pack.key);
    case hash_eKey_family: return hash_of(as<cdh_sFamily>(key));
    case hash_eKey_int32: return scramble(load<orv_tUInt32>(key));
    // The first word is not scrambled, so keys that differ by 1 in it fall into neighbouring
    // buckets.
    case hash_eKey_oid: return load<orv_tUInt32>(key) + scramble(load<orv_tUInt32>(bytes + sizeof(orv_tUInt32)));
    default: kModule.bugcheck(HASH__BUGCHECK, "");
  }
}

/// The inverse that makes `remainder` exact for every 32-bit dividend.
constexpr orv_tUInt64 inverse_of(orv_tUInt32 divisor) { return ~orv_tUInt64{0} / divisor + 1; }

/// `dividend % divisor` by two multiplications: the low word of `dividend * inverse` is the fraction of the quotient,
/// which times `divisor` has the remainder as its high word. A division would cost a search more than its hash does.
constexpr orv_tUInt32 remainder(orv_tUInt32 dividend, orv_tUInt32 divisor, orv_tUInt64 inverse) {
  // Meant to wrap at 64 bits, which drops the whole part of the quotient. For 7 and divisor 4 the
  // inverse is 2^62; 7 * 2^62 wraps to 3 * 2^62, and times 4 that is 3 * 2^64, whose high word is
  // 3.
  const orv_tUInt64 fraction = inverse * dividend;
  return static_cast<orv_tUInt32>((static_cast<unsigned __int128>(fraction) * divisor) >> 64);
}

static_assert(remainder(0xFFFFFFFF, 2003, inverse_of(2003)) == 0xFFFFFFFFU % 2003);
// For divisor 1 the inverse itself wraps to 0, which still yields the right remainder, 0.
static_assert(remainder(12345, 1, inverse_of(1)) == 0 &&
              remainder(4294967291U, 4294967291U, inverse_of(4294967291U)) == 0);

orv_tUInt32 bucket_index(const hash_sTable& handle, const void* key) {
  const hash_sGtable& table = *handle.ghtp;
  if (table.key_type != hash_eKey_user)
    return remainder(hash_of(table, key), static_cast<orv_tUInt32>(table.size), handle.size_inverse);

  if (handle.xform_f == nullptr) kModule.bugcheck(HASH__BUGCHECK, "");
  // The callback must return an index below the size it is given. look_up() uses the index
  // unchecked to address a bucket, hence the test that follows.
  const orv_tUInt32 index = handle.xform_f(key, table.size);
  if (index >= table.size) kModule.bugcheck(HASH__BUGCHECK, "");
  return index;
}

/// The names are texts, but nearly always padded with zeros: the whole field compares without a call.
bool same(const cdh_sObjName& a, const cdh_sObjName& b) {
  // Compares the word that the hash is made from, which settles most mismatches without looking at
  // the text.
  if (a.pack.key != b.pack.key) return false;
  return std::memcmp(a.norm, b.norm, sizeof a.norm) == 0 || std::strncmp(a.norm, b.norm, sizeof a.norm) == 0;
}

bool same(const cdh_sFamily& a, const cdh_sFamily& b) { return a.poid == b.poid && same(a.name, b.name); }

bool has_key(const hash_sTable& handle, char* record, const void* key) {
  const hash_sGtable& table = *handle.ghtp;
  const char* own = record + table.key_offset;
  switch (table.key_type) {
    case hash_eKey_uint16: return load<orv_tUInt16>(own) == load<orv_tUInt16>(key);
    case hash_eKey_memcmp: return std::memcmp(own, key, table.key_size) == 0;
    case hash_eKey_strncmp: return std::strncmp(own, static_cast<const char*>(key), table.key_size) == 0;
    case hash_eKey_objName: return same(as<cdh_sObjName>(own), as<cdh_sObjName>(key));
    case hash_eKey_family: return same(as<cdh_sFamily>(own), as<cdh_sFamily>(key));
    case hash_eKey_int32: return load<orv_tUInt32>(own) == load<orv_tUInt32>(key);
    case hash_eKey_oid: return load<orv_tUInt64>(own) == load<orv_tUInt64>(key);
    default:
      // Only keys of other types need the callback, and only once a bucket has a record to
      // compare. It gets the whole record, not the key inside it.
      if (handle.comp_f == nullptr) kModule.bugcheck(HASH__BUGCHECK, "");
      return handle.comp_f(key, record) != 0;
  }
}

// Undoes link_in(): with a link offset of 16, the record starts 16 bytes before its link.
char* record_of(const hash_sGtable& table, pool_sQlink* link) {
  return reinterpret_cast<char*>(link) - table.link_offset;
}

pool_sQlink* link_in(const hash_sGtable& table, void* record) {
  return reinterpret_cast<pool_sQlink*>(static_cast<char*>(record) + table.link_offset);
}

const void* key_in(const hash_sGtable& table, const void* record) {
  return static_cast<const char*>(record) + table.key_offset;
}

struct Lookup {
  pool_sQlink* bucket;
  char* record;  ///< Null if the key is not there.
};

// Returns the bucket even if the key is absent, so that hash_Insert() need not hash again. The
// queue is circular: the walk ends when it is back at the head.
Lookup look_up(const hash_sTable& handle, const void* key) {
  hash_sGtable& table = *handle.ghtp;
  const orv_tUInt32 index = bucket_index(handle, key);
  Lookup result{.bucket = &handle.tp[index], .record = nullptr};
  ++table.xforms;

  // The buckets are one item, so the head's own reference follows from its index and needs no translation. Each later
  // step starts from the link that the step before checked.
  const pool_tRef head = table.table + index * sizeof(pool_sQlink);
  shm::kPoolModule.require(shm::checkQ_reached(handle.php, result.bucket, head), "checkQ(php, item)");
  orv_tUInt32 depth = 0;
  for (pool_sQlink* link = shm::successor_of_sound(handle.php, result.bucket); link != result.bucket;
       link = shm::successor_of_sound(handle.php, link)) {
    ++depth;
    if (has_key(handle, record_of(table, link), key)) {
      result.record = record_of(table, link);
      break;
    }
  }

  // Depth counts the records compared: a hit on the third adds 3, an empty bucket 0. Inserts and
  // removals pass here too, so a successful insert raises `no_finds`.
  table.comps += depth;
  table.max_depth = std::max(table.max_depth, depth);
  ++(result.record != nullptr ? table.finds : table.no_finds);
  return result;
}

void count_up(orv_tUInt32& count, orv_tUInt32& highest) { highest = std::max(highest, ++count); }

// Does not try 2, so the answer tells a prime only for odd numbers. The bound includes the root
// itself, or 9 and 25 would pass.
bool has_odd_divisor(orv_tUInt64 number) {
  for (orv_tUInt64 divisor = 3; divisor * divisor <= number; divisor += 2) {
    if (number % divisor == 0) return true;
  }
  return false;
}

orv_tUInt64 next_prime(orv_tUInt64 number) {
  // Made odd first, as has_odd_divisor() needs. 2000 becomes 2001, which 3 divides, and then 2003;
  // 0 becomes 1, so there is at least one bucket.
  orv_tUInt64 candidate = number | 1;
  while (has_odd_divisor(candidate)) candidate += 2;
  return candidate;
}

orv_tStatus make_buckets(pool_sHead* php, hash_sGtable& table) {
  if (table.size <= kMaxBuckets) table.size = next_prime(table.size);
  // Tested after rounding as well, since the next prime may lie above the limit.
  if (table.size > kMaxBuckets) return POOL__TOOBIG;

  orv_tStatus sts = HASH__SUCCESS;
  table.table = pool_RefAlloc(&sts, php, table.size * sizeof(pool_sQlink));
  if (failed(sts)) return sts;

  for (pool_sQlink& bucket : std::span(shm::address<pool_sQlink>(php, table.table), table.size)) {
    pool_Qinit(&sts, php, &bucket);
  }
  // Set last, so that a failed attempt is not taken for a finished table and the next
  // hash_Create() tries again.
  if (ok(sts)) table.flags |= hash_mGtable_created;
  return sts;
}

}  // namespace

// Fills in the settings only. Flags, counters and bucket reference keep what they held, so the
// memory must be zeroed before. `size` is a lower bound that is rounded up when the buckets are
// made.
void hash_Init(hash_sGtable* p, size_t size, size_t key_size, size_t record_size, ptrdiff_t key_offset,
               ptrdiff_t link_offset, hash_eKey key_type) {
  p->size = size;
  p->key_size = key_size;
  p->record_size = record_size;
  p->key_offset = key_offset;
  p->link_offset = link_offset;
  p->key_type = key_type;
}

hash_sTable* hash_Create(orv_tStatus* sts, pool_sHead* php, hash_sTable* htp, hash_sGtable* ghtp, hash_tCompare comp_f,
                         hash_tXform xform_f) {
  *htp = {.php = php};
  ++ghtp->inits;

  // If the buckets exist, they are shared as they are, with the size fixed when they were made.
  orv_tStatus result = (ghtp->flags & hash_mGtable_created) ? HASH__SUCCESS : make_buckets(php, *ghtp);
  if (failed(result)) return report(sts, result, nullptr);

  auto* buckets = shm::address<pool_sQlink>(php, ghtp->table, &result);
  if (buckets == nullptr) return report(sts, failed(result) ? result : POOL__NULLREF, nullptr);

  *htp = {.ghtp = ghtp,
          .php = php,
          .tp = buckets,
          .comp_f = comp_f,
          .xform_f = xform_f,
          .size_inverse = inverse_of(static_cast<orv_tUInt32>(ghtp->size))};
  return report(sts, HASH__SUCCESS, htp);
}

void* hash_Search(orv_tStatus* sts, hash_sTable* htp, const void* key) {
  ++htp->ghtp->searchs;
  void* record = look_up(*htp, key).record;
  return report(sts, record != nullptr ? HASH__SUCCESS : HASH__NOTFOUND, record);
}

// The key must be in the record before the call and stay unchanged while it is linked, or later
// look-ups go to another bucket. A duplicate returns null and leaves the stored record in place.
void* hash_Insert(orv_tStatus* sts, hash_sTable* htp, void* ip) {
  hash_sGtable& table = *htp->ghtp;
  ++table.inserts;
  const auto [bucket, stored] = look_up(*htp, key_in(table, ip));
  if (stored != nullptr) return report(sts, HASH__DUPLICATE, nullptr);

  // Must be asked before linking, after which the bucket is no longer empty.
  if (pool_QisEmpty(nullptr, htp->php, bucket)) count_up(table.used_buckets, table.max_used_buckets);
  pool_QinsertSucc(nullptr, htp->php, link_in(table, ip), bucket);
  count_up(table.entries, table.max_entries);
  return report(sts, HASH__SUCCESS, ip);
}

void* hash_Remove(orv_tStatus* sts, hash_sTable* htp, void* ip) {
  hash_sGtable& table = *htp->ghtp;
  ++table.removes;
  const auto [bucket, stored] = look_up(*htp, key_in(table, ip));
  if (stored == nullptr) return report(sts, HASH__NOTFOUND, nullptr);

  // Unlinks the record found by key, which may be another one than `ip`; `ip` then serves only as
  // a carrier of the key, yet is what the caller gets back.
  pool_Qremove(nullptr, htp->php, link_in(table, stored));
  --table.entries;
  if (pool_QisEmpty(nullptr, htp->php, bucket)) --table.used_buckets;
  return report(sts, HASH__SUCCESS, ip);
}

void hash_Print(orv_tStatus* sts, const hash_sTable* htp) {
  const hash_sGtable& table = *htp->ghtp;
  // Records compared per look-up, misses included: 30 over 20 look-ups give 1.5.
  const double mean_depth = table.xforms == 0 ? 0.0 : static_cast<double>(table.comps) / table.xforms;

  std::printf("  size............: %zd\n", table.size);
  std::printf("  key_size........: %zd\n", table.key_size);
  std::printf("  record_size.....: %zd\n", table.record_size);
  std::printf("  key_offset......: %d\n", static_cast<int>(table.key_offset));
  std::printf("  link_offset.....: %d\n", static_cast<int>(table.link_offset));
  std::printf("  key_type........: %d\n", table.key_type);
  std::printf("  xforms..........: %d\n", table.xforms);
  std::printf("  comps...........: %d\n", table.comps);
  std::printf("  max_depth.......: %d\n", table.max_depth);
  std::printf("  mean_depth......: %f\n", mean_depth);
  std::printf("  inserts.........: %d\n", table.inserts);
  std::printf("  removes.........: %d\n", table.removes);
  std::printf("  searchs.........: %d\n", table.searchs);
  std::printf("  used_buckets....: %d\n", table.used_buckets);
  std::printf("  max_used_buckets: %d\n", table.max_used_buckets);
  std::printf("  entries.........: %d\n", table.entries);
  std::printf("  max_entries.....: %d\n", table.max_entries);
  std::printf("  finds...........: %d\n", table.finds);
  std::printf("  no_finds........: %d\n", table.no_finds);
  std::printf("  inits...........: %d\n", table.inits);
  report(sts, HASH__SUCCESS);
}
