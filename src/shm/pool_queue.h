// Lists in a pool: rings of links embedded in pool items, where one link serves as the head.
//
// Every call runs under the lock of the pool's owner. It checks the links that it touches before it changes any, and a
// broken one ends the process.
#pragma once

#include <bit>
#include <iterator>

#include "shm/pool.h"

/// Null (all zero), alone (`flink` and `blink` are `self`) or linked.
struct pool_sQlink {
  pool_tRef self;
  pool_tRef flink;  ///< The next link; of a head, the first member.
  pool_tRef blink;  ///< The previous link; of a head, the last member.
};
static_assert(sizeof(pool_sQlink) == 24 && offsetof(pool_sQlink, flink) == 8 && offsetof(pool_sQlink, blink) == 16);

/// Makes `item` a link that is alone and gives its reference; `pool_cNRef` if it lies outside the pool.
pool_tRef pool_Qinit(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item);

/// Allocates an empty head; null if the pool cannot.
pool_sQlink* pool_Qalloc(orv_tStatus* sts, pool_sHead* php);

/// Links `item`, which is null or alone, before `succ`: before a head is last. Gives the link now before `item`.
pool_sQlink* pool_QinsertPred(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item, pool_sQlink* succ);

/// Links `item`, which is null or alone, after `pred`: after a head is first. Gives the link now after `item`.
pool_sQlink* pool_QinsertSucc(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item, pool_sQlink* pred);

/// Each unlinks a link and gives it: `item`, the one before it, the one after it. Null if `item` is alone.
pool_sQlink* pool_Qremove(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item);
pool_sQlink* pool_QremovePred(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item);
pool_sQlink* pool_QremoveSucc(orv_tStatus* sts, pool_sHead* php, pool_sQlink* item);

/// The neighbours of `item`. A walk ends when it comes to the head again.
pool_sQlink* pool_Qsucc(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);
pool_sQlink* pool_Qpred(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);

/// Moves all members of the head `old` to `target`, which is null or alone, and gives `target`.
pool_sQlink* pool_Qmove(orv_tStatus* sts, pool_sHead* php, pool_sQlink* old, pool_sQlink* target);

// These three refuse a null link.
orv_tBoolean pool_QisEmpty(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);
orv_tBoolean pool_QisLinked(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);
/// True for the only member of a list, and for a head with one member or none.
orv_tBoolean pool_QhasOne(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);

orv_tBoolean pool_QisNull(orv_tStatus* sts, pool_sHead* php, const pool_sQlink* item);

namespace orv::shm {

/// Says which link of a record a list runs through. Name each once, beside the record:
///
///     inline constexpr shm::Link kByClass{&gdb_sObject::cid_ll};
///     inline constexpr shm::Link<gdb_sObject> kBySibling{offsetof(gdb_sObject, u.n.sib_ll)};  // a nested member
///
/// The functions below also take a plain `&gdb_sObject::cid_ll`.
template <class Record>
class Link {
 public:
  constexpr explicit Link(pool_sQlink Record::*member) : member_(member) {}
  constexpr explicit Link(std::size_t offset) : offset_(offset) {}

  /// The record that `link` is embedded in; null for null.
  Record* record_of(pool_sQlink* link) const {
    return link == nullptr ? nullptr : reinterpret_cast<Record*>(reinterpret_cast<char*>(link) - offset());
  }

 private:
  // On Linux a pointer to a data member is the member's offset.
  std::size_t offset() const { return member_ != nullptr ? std::bit_cast<std::size_t>(member_) : offset_; }

  pool_sQlink Record::*member_ = nullptr;
  std::size_t offset_ = 0;
};

/// The members of a list as a range of record pointers; see `members`.
template <class Record>
class Members {
 public:
  class Iterator {
   public:
    using value_type = Record*;
    using difference_type = std::ptrdiff_t;

    explicit Iterator(const Members& list) : list_(list), next_(pool_Qsucc(nullptr, list.php_, list.head_)) { ++*this; }

    Record* operator*() const { return list_.link_.record_of(current_); }
    bool operator==(std::default_sentinel_t) const { return current_ == list_.head_; }

    Iterator& operator++() {
      current_ = next_;
      if (current_ != list_.head_) next_ = pool_Qsucc(nullptr, list_.php_, current_);
      return *this;
    }
    void operator++(int) { ++*this; }

   private:
    Members list_;
    pool_sQlink* current_ = nullptr;
    pool_sQlink* next_;
  };

  Members(pool_sHead* php, const pool_sQlink* head, Link<Record> link) : php_(php), head_(head), link_(link) {}

  Iterator begin() const { return Iterator(*this); }
  std::default_sentinel_t end() const { return {}; }

  /// Null if the list is empty.
  Record* first() const { return member_or_null(pool_Qsucc(nullptr, php_, head_)); }
  Record* last() const { return member_or_null(pool_Qpred(nullptr, php_, head_)); }

  /// The member beside the one whose link is `link`; null at the end of the list.
  Record* after(const pool_sQlink* link) const { return member_or_null(pool_Qsucc(nullptr, php_, link)); }
  Record* before(const pool_sQlink* link) const { return member_or_null(pool_Qpred(nullptr, php_, link)); }

 private:
  Record* member_or_null(pool_sQlink* link) const { return link == head_ ? nullptr : link_.record_of(link); }

  pool_sHead* php_;
  const pool_sQlink* head_;
  Link<Record> link_;
};

/// Walks the list at `head` from first to last:
///
///     for (qdb_sQue* queue : shm::members(pool, &appl->que_lh, &qdb_sQue::que_ll)) ...
///
/// The body may unlink or free the member that it was given, but no other, and may not release the lock.
template <class Record>
Members<Record> members(pool_sHead* php, const pool_sQlink* head, Link<Record> link) {
  return {php, head, link};
}

template <class Record>
Members<Record> members(pool_sHead* php, const pool_sQlink* head, pool_sQlink Record::*member) {
  return {php, head, Link(member)};
}

/// The record that `link` is embedded in; null for null: `shm::record_of(pool_QremoveSucc(...), &qdb_sBuffer::ll)`.
template <class Record>
Record* record_of(pool_sQlink* link, Link<Record> which) {
  return which.record_of(link);
}

template <class Record>
Record* record_of(pool_sQlink* link, pool_sQlink Record::*member) {
  return Link(member).record_of(link);
}

}  // namespace orv::shm
