// The height-balanced search tree behind both ordered tables: the one in process memory and the one in a pool.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstring>
#include <utility>

#include "base/types.h"

namespace orv::avl {

/// The tree's algorithms over a `Store`, which says what a link is and where records come from:
///
///     using Link = ...;               // a pointer or a pool reference; Link{} ends the free list
///     Table& table();                 // root, null, key, free, the sizes and the counters
///     Handle& handle();               // last, lastComp and compareFunc
///     Node& node(Link);               // parent, left, right and bal
///     Link allocate_block();          // the first of allocCount zeroed records, or Link{}
///     Link advance(Link, size_t);     // the link that many bytes further on
///
/// `null()` is a real record, the sentinel. It is also the answer "there is none".
template <class Store>
class Tree {
 public:
  using Link = typename Store::Link;

  /// A side of a record; also the sign of `bal` when that side is the higher one.
  enum Side { kLeft = -1, kRight = 1 };

  explicit Tree(Store store) : store_(store) {}

  Link null() const { return table().null; }

  /// Sets up an empty tree in a zeroed table. False if there is no memory.
  bool initialize(size_t key_size, ptrdiff_t key_offset, size_t record_size, unsigned int records_per_block) {
    table().keySize = key_size;
    table().keyOffset = key_offset;
    table().recordSize = record_size;
    table().allocCount = static_cast<int>(std::max(records_per_block, 1U));

    table().null = allocNode();
    if (null() == Link{}) return false;
    point_to_sentinel(null());
    table().root = null();

    table().key = allocNode();
    return table().key != Link{};
  }

  /// A zeroed record that is not in the tree yet, holding `key` if that is given; `Link{}` if there is no memory.
  Link allocNode(const void* key = nullptr) {
    if (table().free == Link{} && !add_block()) return Link{};

    const Link record = table().free;
    table().free = node(record).right;
    --table().nFree;
    ++table().nAlloc;

    point_to_sentinel(record);
    if (key != nullptr) set_key(record, key);
    return record;
  }

  void freeNode(Link record) {
    std::memset(&node(record), 0, table().recordSize);
    push_free(record);
  }

  Link findNode(const void* key) {
    ++table().nSearch;
    set_key(null(), key);
    set_key(table().key, key);

    // The sentinel holds the key too, so the descent needs no other end.
    Link at = table().root;
    while (const int order = compare(table().key, at)) at = child(at, side_for(order));
    return at;
  }

  /// The record whose key is nearest to `key` on `side` of it, whether `key` is in the tree or not.
  Link find_neighbour(const void* key, Side side) {
    const Link match = findNearNode(key);
    if (match != null()) return neighbour(match, side);

    const Link last = store_.handle().last;
    const bool key_hangs_on_that_side = side_for(store_.handle().lastComp) == side;
    return last != null() && key_hangs_on_that_side ? neighbour(last, side) : last;
  }

  /// The record with the smallest (`kLeft`) or the greatest key.
  Link extreme(Side side) const { return outermost(table().root, side); }

  /// The record before (`kLeft`) or after `record` in key order.
  Link neighbour(Link record, Side side) const {
    if (child(record, side) != null()) return outermost(child(record, side), opposite(side));

    while (parent(record) != null() && side_in_parent(record) == side) record = parent(record);
    return parent(record);
  }

  /// Links a record of `allocNode`. If the descent meets an equal key, frees the record instead and gives false.
  bool insertNode(Link record) {
    Link above = null();
    int order = 0;
    for (Link at = table().root; at != null(); at = child(at, side_for(order))) {
      above = at;
      order = compare(record, at);
      if (order == 0) {
        freeNode(record);
        return false;
      }
    }

    node(record).parent = above;
    (above == null() ? table().root : child(above, side_for(order))) = record;
    ++table().nNode;
    ++table().nInsert;
    rebalance_after_growth(record);
    return true;
  }

  void remove(const void* key) {
    const Link record = findNode(key);
    if (is_record(record)) delete_and_free(record);
  }

  void clear() {
    for (Link record = extreme(kLeft); is_record(record);) {
      delete_and_free(std::exchange(record, neighbour(record, kRight)));
    }
  }

  /// False for the sentinel, and for a damaged link that the store has no record for.
  bool is_record(Link link) const { return &node(link) != &node(null()); }

  auto& table() const { return store_.table(); }
  auto& node(Link link) const { return store_.node(link); }
  Link& child(Link link, Side side) const { return side == kLeft ? node(link).left : node(link).right; }
  Link parent(Link link) const { return node(link).parent; }
  int compare(Link x, Link y) const { return store_.handle().compareFunc(&store_.handle(), &node(x), &node(y)); }

 private:
  static Side opposite(Side side) { return side == kLeft ? kRight : kLeft; }
  static Side side_for(int order) { return order < 0 ? kLeft : kRight; }
  Side side_in_parent(Link record) const { return node(parent(record)).left == record ? kLeft : kRight; }

  void set_key(Link record, const void* key) {
    std::memcpy(reinterpret_cast<char*>(&node(record)) + table().keyOffset, key, table().keySize);
  }

  void point_to_sentinel(Link record) { node(record) = {.parent = null(), .left = null(), .right = null(), .bal = 0}; }

  void push_free(Link record) {
    node(record).right = std::exchange(table().free, record);
    ++table().nFree;
  }

  bool add_block() {
    const Link first = store_.allocate_block();
    if (first == Link{}) return false;

    ++table().nMalloc;
    for (size_t index = table().allocCount; index-- > 0;) push_free(store_.advance(first, index * table().recordSize));
    return true;
  }

  /// As `findNode`, and leaves in the handle where the key would hang.
  Link findNearNode(const void* key) {
    ++table().nSearch;
    set_key(table().key, key);

    auto& handle = store_.handle();
    Link at = handle.last = table().root;
    while (at != null()) {
      handle.last = at;
      const int order = compare(table().key, at);
      if (order == 0) break;
      handle.lastComp = order;
      at = child(at, side_for(order));
    }
    return at;
  }

  Link outermost(Link record, Side side) const {
    while (child(record, side) != null()) record = child(record, side);
    return record;
  }

  void adopt(Link above, Side side, Link below) {
    child(above, side) = below;
    node(below).parent = above;
  }

  /// Hangs `replacement` where `record` hangs.
  void replace(Link record, Link replacement) {
    const Link above = parent(record);
    (above == null() ? table().root : child(above, side_in_parent(record))) = replacement;
    node(replacement).parent = above;
  }

  /// Lifts the child on `side` of `top` into its place, and gives it.
  Link lift(Link top, Side side) {
    const Link lifted = child(top, side);
    replace(top, lifted);
    adopt(top, side, child(lifted, opposite(side)));
    adopt(lifted, opposite(side), top);
    return lifted;
  }

  /// Restores the balance of `top`, whose `high` side is two higher than the other. Gives the subtree's new root.
  Link rotate(Link top, Side high) {
    const Side low = opposite(high);
    const Link below = child(top, high);

    if (node(below).bal != low) {
      ++(high == kLeft ? table().nLL : table().nRR);
      const bool was_level = node(below).bal == 0;
      node(top).bal = was_level ? high : 0;
      node(below).bal = was_level ? low : 0;
      return lift(top, high);
    }

    ++(high == kLeft ? table().nLR : table().nRL);
    const Link middle = lift(below, low);
    node(top).bal = node(middle).bal == high ? low : 0;
    node(below).bal = node(middle).bal == low ? high : 0;
    node(middle).bal = 0;
    return lift(top, high);
  }

  void rebalance_after_growth(Link grown) {
    for (Link at = parent(grown); at != null(); grown = at, at = parent(at)) {
      const Side side = side_in_parent(grown);
      if (node(at).bal == side) {
        rotate(at, side);
        return;
      }

      node(at).bal += side;
      if (node(at).bal == 0) return;
    }
  }

  void rebalance_after_shrinking(Link at, Side shrunk) {
    while (at != null()) {
      const Side other = opposite(shrunk);
      if (node(at).bal == other) {
        at = rotate(at, other);
      } else {
        node(at).bal += other;
      }

      // A subtree that still leans has kept its height.
      if (node(at).bal != 0) return;
      shrunk = side_in_parent(at);
      at = parent(at);
    }
  }

  /// Unlinks `record`. If it has two children its successor takes its place in the tree; no record moves in memory.
  void deleteNode(Link record) {
    ++table().nDelete;
    --table().nNode;

    const bool has_two_children = node(record).left != null() && node(record).right != null();
    const Link spliced = has_two_children ? neighbour(record, kRight) : record;
    const Link shrunk_at = parent(spliced) == record ? spliced : parent(spliced);
    const Side shrunk_side = side_in_parent(spliced);
    replace(spliced, node(spliced).left != null() ? node(spliced).left : node(spliced).right);

    if (spliced != record) {
      replace(record, spliced);
      adopt(spliced, kLeft, node(record).left);
      adopt(spliced, kRight, node(record).right);
      node(spliced).bal = node(record).bal;
    }
    rebalance_after_shrinking(shrunk_at, shrunk_side);
  }

  void delete_and_free(Link record) {
    deleteNode(record);
    freeNode(record);
  }

  Store store_;
};

// The orders of the usual keys, for the comparison functions of both tables. `table` has `keyOffset` and `keySize`.

inline const char* key_in(const auto& table, const void* record) {
  return static_cast<const char*>(record) + table.keyOffset;
}

inline auto rank(std::integral auto number) { return number; }
inline auto rank(const orv_tOid& oid) { return std::pair(oid.vid, oid.oix); }
inline auto rank(const orv_tTime& time) { return std::pair(time.tv_sec, time.tv_nsec); }

/// -1, 0 or 1.
template <class Key>
int compare_keys(const auto& table, const void* x, const void* y) {
  Key a;
  Key b;
  std::memcpy(&a, key_in(table, x), sizeof a);
  std::memcpy(&b, key_in(table, y), sizeof b);
  return (rank(a) > rank(b)) - (rank(a) < rank(b));
}

int compare_bytes(const auto& table, const void* x, const void* y) {
  return std::memcmp(key_in(table, x), key_in(table, y), table.keySize);
}

int compare_texts(const auto& table, const void* x, const void* y) {
  return std::strncmp(key_in(table, x), key_in(table, y), table.keySize);
}

}  // namespace orv::avl
