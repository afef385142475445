// The one reader and the one writer of bytes that come from, or go to, the outside.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace orv {

using ByteSpan = std::span<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

/// A number or an enumerator: what has a byte order.
template <class T>
concept Scalar = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <Scalar T>
constexpr T byte_swapped(T value) {
  if constexpr (sizeof(T) == 2) return std::bit_cast<T>(__builtin_bswap16(std::bit_cast<std::uint16_t>(value)));
  if constexpr (sizeof(T) == 4) return std::bit_cast<T>(__builtin_bswap32(std::bit_cast<std::uint32_t>(value)));
  if constexpr (sizeof(T) == 8) return std::bit_cast<T>(__builtin_bswap64(std::bit_cast<std::uint64_t>(value)));
  return value;
}

/// Reads a value at any alignment, from a place whose bounds the caller has checked.
template <Scalar T>
T load(const void* from, std::endian order = std::endian::native) {
  T value;
  std::memcpy(&value, from, sizeof value);
  return order == std::endian::native ? value : byte_swapped(value);
}

/// Writes a value at any alignment, to a place whose bounds the caller has checked.
template <Scalar T>
void store(void* to, std::type_identity_t<T> value, std::endian order = std::endian::native) {
  if (order != std::endian::native) value = byte_swapped(value);
  std::memcpy(to, &value, sizeof value);
}

/// The bytes of a record, as it lies in memory.
template <class Record>
ByteView bytes_of(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
  return {reinterpret_cast<const std::uint8_t*>(&record), sizeof record};
}

/// The same, for a record that is to be filled.
template <class Record>
ByteSpan writable_bytes_of(Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && !std::is_pointer_v<Record>);
  return {reinterpret_cast<std::uint8_t*>(&record), sizeof record};
}

/// Reads a span from front to back. Reading past the end yields zeros and empty spans and turns `ok` false for good, so
/// a parser reads all its fields and asks once.
class ByteReader {
 public:
  ByteReader(ByteView bytes, std::endian order) : rest_(bytes), order_(order) {}

  template <Scalar T>
  T read() {
    const ByteView field = bytes(sizeof(T));
    return field.empty() ? T{} : load<T>(field.data(), order_);
  }
  std::uint8_t u8() { return read<std::uint8_t>(); }
  std::uint16_t u16() { return read<std::uint16_t>(); }
  std::uint32_t u32() { return read<std::uint32_t>(); }

  /// A copy of a record that travels as it lies in memory, whatever the reader's byte order.
  template <class Record>
  Record record() {
    static_assert(std::is_trivially_copyable_v<Record>);
    Record value{};
    if (const ByteView field = bytes(sizeof value); !field.empty()) std::memcpy(&value, field.data(), sizeof value);
    return value;
  }

  ByteView bytes(std::size_t count) {
    if (count > rest_.size()) {
      ok_ = false;
      return rest_ = {};
    }
    const ByteView taken = rest_.first(count);
    rest_ = rest_.subspan(count);
    return taken;
  }
  void skip(std::size_t count) { bytes(count); }

  ByteView rest() const { return rest_; }
  std::size_t remaining() const { return rest_.size(); }
  bool ok() const { return ok_; }

 private:
  ByteView rest_;
  std::endian order_;
  bool ok_ = true;
};

/// Fills a span from front to back. What does not fit is dropped, with all that follows, and turns `ok` false.
class ByteWriter {
 public:
  ByteWriter(ByteSpan buffer, std::endian order) : buffer_(buffer), order_(order) {}

  template <Scalar T>
  ByteWriter& write(std::type_identity_t<T> value) {
    if (const ByteSpan field = reserve(sizeof value); !field.empty()) store<T>(field.data(), value, order_);
    return *this;
  }
  ByteWriter& u8(std::uint8_t value) { return write<std::uint8_t>(value); }
  ByteWriter& u16(std::uint16_t value) { return write<std::uint16_t>(value); }
  ByteWriter& u32(std::uint32_t value) { return write<std::uint32_t>(value); }

  ByteWriter& bytes(ByteView values) {
    if (const ByteSpan field = reserve(values.size()); !field.empty()) std::ranges::copy(values, field.begin());
    return *this;
  }
  ByteWriter& zeros(std::size_t count) {
    std::ranges::fill(reserve(count), 0);
    return *this;
  }

  /// The next `count` bytes, for the caller to fill; empty if they do not fit.
  ByteSpan reserve(std::size_t count) {
    ok_ = ok_ && count <= buffer_.size() - size_;
    if (!ok_) return {};
    size_ += count;
    return buffer_.subspan(size_ - count, count);
  }

  ByteSpan written() const { return buffer_.first(size_); }
  std::size_t size() const { return size_; }
  bool ok() const { return ok_; }

 private:
  ByteSpan buffer_;
  std::size_t size_ = 0;
  std::endian order_;
  bool ok_ = true;
};

}  // namespace orv
