// Prints a balanced tree: its records, whatever is wrong with it, and its counters.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/avl.h"

namespace orv::avl {

/// `PrintKey` gives the text of a record's key, possibly in a buffer that its next call reuses.
template <class Store, class PrintKey>
class Report {
 public:
  using Link = typename Store::Link;

  Report(Tree<Store> tree, PrintKey print_key) : tree_(tree), print_key_(print_key) {}

  /// Calls `print_record` with the link of each record, greatest key first, and then prints the rest.
  void print(auto print_record) {
    visit_descending(tree_.table().root, print_record);

    // check must run before the line below, since it fills count_ and deepest_. The root is level
    // 0, so a lone record gives count 1, maxlevel 0 and hight 1.
    const int height = check(tree_.table().root, 0);
    std::printf("count: %d, maxlevel: %d, hight: %d\n", count_, deepest_, height);
    print_counters();
  }

 private:
  // Copies the text, because complain needs two keys at once and print_key_ may reuse its buffer.
  std::string key_of(Link link) const { return print_key_(&tree_.node(link)); }

  void visit_descending(Link link, auto print_record) const {
    // Ends at the sentinel, and also at a damaged link, which has no record to print.
    if (!tree_.is_record(link)) return;
    visit_descending(tree_.node(link).right, print_record);
    print_record(link);
    visit_descending(tree_.node(link).left, print_record);
  }

  bool is_child(Link child, Link parent) const { return tree_.is_record(child) && tree_.parent(child) == parent; }

  // The format must take two strings, the child's key first.
  void complain(const char* format, Link child, Link parent) const {
    std::printf(format, key_of(child).c_str(), key_of(parent).c_str());
  }

  void check_children(Link link) const {
    // Compares with null() and not through is_record, so that a damaged link is reported instead
    // of passing for an empty side.
    if (const Link left = tree_.node(link).left; left != tree_.null()) {
      if (!is_child(left, link)) complain("leftLinkerror: Node key: %s not linked to parent key: %s\n", left, link);
      // Equal keys count as an error too, since insertNode refuses duplicates.
      if (tree_.compare(link, left) <= 0) {
        complain("leftLink sort error: Node key: %s not less than key: %s\n", left, link);
      }
    }
    if (const Link right = tree_.node(link).right; right != tree_.null()) {
      if (!is_child(right, link)) complain("rightLinkerror: Node key: %s not linked to parent key: %s\n", right, link);
      if (tree_.compare(link, right) >= 0) {
        complain("rightLink sort error: Node key: %s not greater than key: %s\n", right, link);
      }
    }
  }

  /// Gives the height of the subtree at `link`.
  int check(Link link, int level) {
    if (!tree_.is_record(link)) return 0;
    ++count_;
    deepest_ = std::max(deepest_, level);
    check_children(link);

    const auto& node = tree_.node(link);
    const int left = check(node.left, level + 1);
    const int right = check(node.right, level + 1);
    // The stored balance must be the right height minus the left: heights of 2 on the right and 1
    // on the left need 1. A damaged link counts as height 0, so it can cause this complaint as
    // well.
    if (right - left != node.bal) {
      std::printf("balerror key: %s, level: %d, hr: %d, hl: %d, bal: %d\n", key_of(link).c_str(), level, right, left,
                  node.bal);
    }
    return 1 + std::max(left, right);
  }

  void print_counters() const {
    const auto& table = tree_.table();
    // The tree's own tally from insertNode and deleteNode, which equals the walked count in a
    // sound tree.
    std::printf("nNode.......: %d\n", table.nNode);
    std::printf("nError......: %d\n", table.nError);
    std::printf("nHZ.........: %d\n", table.nHZ);
    std::printf("nHN.........: %d\n", table.nHN);
    std::printf("nHP.........: %d\n", table.nHP);
    std::printf("maxDepth....: %d\n", table.maxDepth);
    // A double rotation, nLR or nRL, counts once although it lifts twice.
    std::printf("nLL.........: %d\n", table.nLL);
    std::printf("nLR.........: %d\n", table.nLR);
    std::printf("nRL.........: %d\n", table.nRL);
    std::printf("nRR.........: %d\n", table.nRR);
    std::printf("nMalloc.....: %d\n", table.nMalloc);
    // Grows with each record taken and does not fall when one is freed, while nFree is the current
    // length of the free list. Blocks of 10 and three inserts into a new tree give nMalloc 1,
    // nAlloc 5 (with the sentinel and the search key) and nFree 5.
    std::printf("nAlloc......: %d\n", table.nAlloc);
    std::printf("nFree.......: %d\n", table.nFree);
    std::printf("nInsert.....: %d\n", table.nInsert);
    std::printf("nDelete.....: %d\n", table.nDelete);
    std::printf("nSearch.....: %d\n", table.nSearch);
  }

  Tree<Store> tree_;
  PrintKey print_key_;
  // Totals that check adds to and nothing resets, so a Report serves for one print.
  int count_ = 0;
  int deepest_ = 0;
};

}  // namespace orv::avl
