// The tank itself: a process that drains all the time and fills while its pump runs, behind a libmodbus server.
#include "examples/tank/device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "standin/modbus_peer.h"

namespace {

using namespace tank::device;

// In tankfuls, and tankfuls a second.
constexpr double kFirstLevel = 0.45;
constexpr double kInflow = 0.14;
constexpr double kOutflow = 0.06;

constexpr std::chrono::duration<double> kStep{0.01};

/// Tells each change of the pump's coil, which the device keeps whatever the PLC does.
[[noreturn]] void simulate(standin::ModbusDevice& device) {
  bool pump = false;
  for (double level = kFirstLevel;; std::this_thread::sleep_for(kStep)) {
    const bool was_pumping = pump;
    {
      const auto tables = device.tables();
      pump = tables->tab_bits[kPumpCoil] != 0;
      const double flow = (pump ? kInflow : 0) - kOutflow;
      level = std::clamp(level + flow * kStep.count(), 0.0, 1.0);
      tables->tab_input_registers[kLevelRegister] = std::lround(level * kFullLevel);
    }
    if (pump != was_pumping) std::printf("tank: pump coil %s\n", pump ? "on" : "off");
  }
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) throw std::invalid_argument("usage: tank_device PORT");

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  standin::ModbusDevice device(std::stoi(argv[1]));
  simulate(device);
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return EXIT_FAILURE;
}
