// How the runtime reaches what a test cannot have for real: a board, a device, a long sleep, the reboot command.
#pragma once

#include <atomic>

namespace orv {

/// The implementation of `Interface` that is in use: the default, unless a `Replacement` is alive.
///
///     extern Replaceable<Board> board;  // beside the interface
///     board->reset();                   // in the driver
///     Replacement fake_board(board, fake);  // in a test, for as long as the driver runs
template <class Interface>
class Replaceable {
 public:
  constexpr explicit Replaceable(Interface& standard) : current_(&standard) {}

  Interface* operator->() const { return current_.load(std::memory_order_acquire); }
  Interface& operator*() const { return *operator->(); }

  /// Puts `other` to use and returns the one it replaces.
  Interface& exchange(Interface& other) { return *current_.exchange(&other, std::memory_order_acq_rel); }

 private:
  std::atomic<Interface*> current_;
};

/// Puts another implementation to use for its own lifetime.
template <class Interface>
class Replacement {
 public:
  template <class Other>
  Replacement(Replaceable<Interface>& slot, Other& other) : slot_(slot), previous_(slot.exchange(other)) {}
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() { slot_.exchange(previous_); }

  /// The implementation that was in use before, and will be again.
  Interface& previous() const { return previous_; }

 private:
  Replaceable<Interface>& slot_;
  Interface& previous_;
};

}  // namespace orv
