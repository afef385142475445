// What the tests of the Modbus drivers share: bytes written as text, the ends of connections and lines, and a fixture.
#pragma once

#include <filesystem>
#include <sstream>

#include <gmock/gmock.h>

#include "base/text.h"
#include "drivers/modbus/frames.h"
#include "drivers/socket.h"
#include "standin/classes/modbus.h"
#include "standin/reserved_port.h"
#include "tests/drivers/modbus/null_modem.h"
#include "tests/support/bytes.h"
#include "tests/support/io_test.h"
#include "tests/support/wait.h"

namespace test {

using namespace std::chrono_literals;

/// For what is sure to come.
inline constexpr std::chrono::seconds kPatience{10};

inline constexpr std::uint32_t kLoopback = 0x7F000001;

/// "01 ff" is two bytes.
inline Bytes hex(const std::string& text) {
  Bytes bytes;
  std::istringstream stream(text);
  for (unsigned byte; stream >> std::hex >> byte;) bytes.push_back(byte);
  return bytes;
}

inline Bytes copy_of(orv::ByteView view) { return {view.begin(), view.end()}; }

inline Bytes joined(Bytes first, const Bytes& second) {
  std::ranges::copy(second, std::back_inserter(first));
  return first;
}

inline Bytes with_crc(Bytes content) {
  Bytes crc(2);
  orv::modbus::generate_crc(content.data(), content.size(), crc.data());
  return joined(std::move(content), crc);
}

/// The next `count` bytes of a connection; fewer if it ends or falls silent.
inline Bytes receive(orv::drivers::Socket& socket, std::size_t count) {
  Bytes bytes(count);
  std::size_t size = 0;
  while (size < count && socket.wait_readable(kPatience) == orv::drivers::Readiness::kReady) {
    const orv::drivers::Transfer got = socket.receive(std::span(bytes).subspan(size));
    if (got.size == 0) break;
    size += got.size;
  }
  bytes.resize(size);
  return bytes;
}

/// Whether the other end closes the connection without sending anything more.
inline bool is_closed_by_peer(orv::drivers::Socket& socket) {
  std::uint8_t byte[1];
  return socket.wait_readable(kPatience) == orv::drivers::Readiness::kReady && socket.receive(byte).size == 0;
}

/// The next frame on a line.
inline Bytes receive(orv::drivers::SerialLine& line) {
  Bytes bytes(300);
  bytes.resize(line.read_frame(bytes, kPatience, 10ms).size);
  return bytes;
}

inline std::ptrdiff_t count_entries(const char* directory) {
  return std::distance(std::filesystem::directory_iterator(directory), {});
}
inline std::ptrdiff_t descriptor_count() { return count_entries("/proc/self/fd"); }
inline std::ptrdiff_t thread_count() { return count_entries("/proc/self/task"); }

/// The processor time that all threads together use while the calling one sleeps for `time`.
inline std::chrono::milliseconds processor_time_during(std::chrono::milliseconds time) {
  const std::clock_t before = std::clock();
  std::this_thread::sleep_for(time);
  return std::chrono::milliseconds((std::clock() - before) * 1000 / CLOCKS_PER_SEC);
}

class ModbusTest : public IoTest {
 protected:
  ModbusTest() { standin::define_modbus_classes(plant.classes); }

  /// Adds a 16-bit channel to `card`.
  template <class Kind>
  Kind add_register(const std::string& card) {
    return add_point<Kind>(next_channel(card));
  }

  /// Adds `count` digital channels to `card`, in 8-bit words.
  template <class Kind>
  std::vector<Kind> add_bits(const std::string& card, int count) {
    std::vector<Kind> points;
    for (int i = 0; i < count; ++i) points.push_back(add_point<Kind>(next_channel(card), orv_eDataRepEnum_Bit8, i % 8));
    return points;
  }

  /// Adds a channel that has no signal.
  template <class Channel>
  standin::Object<Channel> add_channel(const std::string& card) {
    return plant.add<Channel>(next_channel(card));
  }

  /// Adds a module of a client, which asks unit 1.
  template <class Module>
  standin::Object<Module> add_request(const std::string& name, int function, orv_tUInt16 address = 0) {
    const auto module = add_unit<Module>(name);
    module->FunctionCode = static_cast<orv_tModbus_FCEnum>(function);
    module->Address = address;
    module->UnitId = 1;
    return module;
  }

  /// The signals as text, such as "0110".
  static std::string bits_of(const std::vector<DiPoint>& points) {
    std::string text;
    for (const DiPoint& point : points) text += point.value() != 0 ? '1' : '0';
    return text;
  }

  static void set_bits(const std::vector<DoPoint>& points, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) points.at(i).value() = text[i] == '1';
  }

  std::string next_channel(const std::string& card) { return card + "-Ch" + std::to_string(channels_++); }

 private:
  int channels_ = 0;
};

}  // namespace test
