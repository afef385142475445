// What a driver keeps in the `Local` field of its agent, rack or card.
#pragma once

#include <memory>
#include <utility>

namespace orv::io {

/// Owns one object of any type, or none, and knows that type.
///
///     auto& local = cp->Local.emplace<io_sLocal>();  // Init
///     auto* local = cp->Local.get<io_sLocal>();      // Read, Write, Swap
///     cp->Local.reset();                             // Close
///
/// What no Close method has released goes with its record in `io_close`: cards before their rack, racks before their
/// agent, and each while its object's body is still linked.
class DriverData {
 public:
  /// Replaces what is held by a new `Data`, which is zeroed unless its constructor says otherwise.
  template <class Data, class... Arguments>
  Data& emplace(Arguments&&... arguments) {
    reset();
    auto data = std::make_unique<Data>(std::forward<Arguments>(arguments)...);
    data_ = Owner(data.release(), [](void* held) { delete static_cast<Data*>(held); });
    type_ = &type_tag<Data>;
    return *get<Data>();
  }

  /// Null before Init, after Close, and when the object belongs to another driver (a card under a foreign rack).
  template <class Data>
  Data* get() const {
    return type_ == &type_tag<Data> ? static_cast<Data*>(data_.get()) : nullptr;
  }

  void reset() {
    data_.reset();
    type_ = nullptr;
  }

  explicit operator bool() const { return data_ != nullptr; }

 private:
  using Owner = std::unique_ptr<void, void (*)(void*)>;

  template <class Data>
  static inline char type_tag;  // Its address stands for the type.

  Owner data_{nullptr, nullptr};
  const char* type_ = nullptr;
};

}  // namespace orv::io
