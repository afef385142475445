// Modbus clients and devices made of libmodbus: the other end for tests, benchmarks and examples. They are a library of
// their own, `modbus_peer`, so that nothing else links libmodbus.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <modbus/modbus.h>

#include "drivers/waiting.h"

namespace standin {

struct ModbusCloser {
  void operator()(modbus_t* link) const;
};
using ModbusLink = std::unique_ptr<modbus_t, ModbusCloser>;

// A link to `unit` on this machine, or on a serial line with 9600 baud 8N1. Both throw if it cannot be opened.
ModbusLink connect_modbus(std::uint16_t port, int unit);
ModbusLink connect_modbus(const std::string& line, int unit);

/// Serves its four tables, of 200 items each, from a thread of its own and to one client at a time.
class ModbusDevice {
 public:
  /// On the loopback address. Each answer comes `delay` after its request. Throws if the port is taken.
  explicit ModbusDevice(std::uint16_t port, std::chrono::microseconds delay = {});
  ModbusDevice(const std::string& line, int unit);
  ~ModbusDevice();

  /// Holds the device's answers back for as long as it lives: `device.tables()->tab_registers[0] = 1;`
  class Tables {
   public:
    Tables(std::mutex& mutex, modbus_mapping_t& mapping) : lock_(mutex), mapping_(mapping) {}
    modbus_mapping_t* operator->() const { return &mapping_; }

   private:
    std::scoped_lock<std::mutex> lock_;
    modbus_mapping_t& mapping_;
  };
  Tables tables() { return {mutex_, *mapping_}; }

 private:
  static constexpr int kItems = 200;

  void accept_clients();
  void answer_requests();

  ModbusLink link_;
  std::chrono::microseconds delay_{};
  std::mutex mutex_;
  std::unique_ptr<modbus_mapping_t, decltype(&modbus_mapping_free)> mapping_{
      modbus_mapping_new(kItems, kItems, kItems, kItems), modbus_mapping_free};
  orv::Descriptor listener_;
  orv::drivers::StopSignal stop_;
  std::thread thread_;
};

}  // namespace standin
