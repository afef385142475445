// Starts the tank, its node and its PLC process, shows how they run, and takes them down again.
#include <netinet/in.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "access/gdh.h"
#include "base/log_queue.h"
#include "drivers/modbus/classes.h"
#include "drivers/socket.h"
#include "examples/tank/objects.h"
#include "examples/tank/plant.h"
#include "standin/plc_node.h"
#include "standin/reserved_port.h"

namespace {

constexpr int kUsageError = 2;

struct Options {
  std::optional<long> seconds;        ///< None: until interrupted.
  std::optional<std::uint16_t> port;  ///< Of the PLC's Modbus server. None: any free one.
};

std::optional<long> positive_number(const char* text) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  return *end == '\0' && number > 0 ? std::optional(number) : std::nullopt;
}

std::optional<Options> parse(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; i += 2) {
    const std::optional<long> value = i + 1 < argc ? positive_number(argv[i + 1]) : std::nullopt;
    const std::string_view name = argv[i];
    if (value && name == "--seconds") {
      options.seconds = value;
    } else if (value && name == "--port" && *value <= UINT16_MAX) {
      options.port = *value;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

template <class Value>
Value read(const char* name) {
  Value value{};
  standin::check(gdh_GetObjectInfo(name, &value, sizeof value), name);
  return value;
}

/// All but what this process tells of the sizes and addresses of the node, whose lines of the signals' I/O it shows.
void show_line(const standin::LogMessage& message) {
  if (message.anix != errh_eNAnix || message.severity != 'I' || message.text().starts_with("IO init")) {
    orv::print_log_line(message.line);
  }
}

void show_state() {
  constexpr float kMicros = 1e6;
  const auto thread = read<orv_sClass_PlcThread>("Node-Plc-Control");

  char level[16] = "   --  ";  // While the tank's device does not answer.
  if (read<orv_tBoolean>("Tank-LevelIsKnown.ActualValue"))
    std::snprintf(level, sizeof level, "%5.1f %%", read<orv_tFloat32>("Tank-Level.ActualValue"));

  std::printf(
      "level %s   set-point %.0f %%   pump %-3s   %u scans of %.0f ms, mean %.1f us, max %.1f us, %u slipped, %u "
      "delayed\n",
      level, read<orv_tFloat32>("Tank-SetPoint.ActualValue"),
      read<orv_tBoolean>("Tank-Pump.ActualValue") ? "on" : "off", thread.Count, thread.ScanTime * 1000,
      thread.Mean * kMicros, thread.Max * kMicros, thread.SlipCount,
      read<orv_tUInt32>("Node-Plc-Control-Watchdog.DelayCount"));
}

void show_commands(std::uint16_t port) {
  std::printf("Read level, pump, set-point, level known: mbpoll -1 -0 -a %d -p %d -r 0 -c %d 127.0.0.1\n",
              tank::kPanelUnit, port, tank::kPanelRegisters);
  std::printf("Change the set-point (10 to 90):          mbpoll -1 -0 -a %d -p %d -r %d 127.0.0.1 70\n",
              tank::kPanelUnit, port, tank::kSetPointRegister);
}

/// The PLC would find the tank by itself, but with an error in the log and a second later.
void await_listening(standin::Subprocess& device, std::uint16_t port) {
  constexpr std::chrono::milliseconds kRetry{10};
  while (orv::drivers::Socket::tcp().connect({INADDR_LOOPBACK, port}, kRetry) != orv::drivers::Readiness::kReady) {
    if (device.wait(kRetry)) throw std::runtime_error(device.name() + " did not start");
  }
}

/// A stop writes nothing more to the devices, which keep the last outputs: so the program is first asked to switch the
/// pump off, and the field thread to take that to the tank. The first of its scans that ends may have written before
/// the pump was off, the next writes it, and the one after waits for the tank's answer. A thread that no longer scans
/// is not waited for beyond `kSafePatience`. Gives whether the tank has answered that last scan, and taken the write: a
/// device that does not answer, or that the node's stopped I/O no longer reaches, may be left with the pump on.
bool leave_pump_off() {
  constexpr auto kSafePatience = std::chrono::seconds(1);
  constexpr std::chrono::milliseconds kRetry{5};
  constexpr orv_tUInt32 kScansToTheAnswer = 3;

  orv_tBoolean stopping = 1;
  standin::check(gdh_SetObjectInfo("Tank-Stopping.ActualValue", &stopping, sizeof stopping), "Tank-Stopping");
  const auto deadline = std::chrono::steady_clock::now() + kSafePatience;
  const auto await = [&](const auto& condition) {
    while (!condition() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(kRetry);
  };
  await([] { return !read<orv_tBoolean>("Tank-Pump.ActualValue"); });
  const auto scans = read<orv_tUInt32>("Node-Plc-Field.Count");
  await([&] { return read<orv_tUInt32>("Node-Plc-Field.Count") - scans >= kScansToTheAnswer; });
  return read<orv_tBoolean>("Tank-LevelIsKnown.ActualValue") != 0 &&
         read<orv_tModbusModule_StatusEnum>("Node-Field-Tank-Io.Write.Status") == orv_eModbusModule_StatusEnum_OK;
}

void run(const Options& options) {
  // The PLC would wait for a busy port for more than a minute, and a node started at the same time finds it free too.
  const standin::ReservedPort device_port;
  const standin::ReservedPort panel_port =
      options.port ? standin::ReservedPort(*options.port, "tank-panel") : standin::ReservedPort();
  const tank::Ports ports{.device = device_port.number(), .panel = panel_port.number()};

  standin::Subprocess device(standin::executable_beside_own("tank_device"),
                             {"tank_device", std::to_string(ports.device)});
  await_listening(device, ports.device);

  standin::Description plant(tank::kVolume);
  tank::describe(plant, ports);
  standin::PlcNode node(plant, show_line);

  standin::Handshake& plc = node.handshake();
  plc.launch(standin::executable_beside_own("tank_plc"), tank::kProcess);
  plc.initialise();
  plc.start();
  show_commands(ports.panel);

  for (long second = 0; second != options.seconds && !node.wait_for_stop(std::chrono::seconds(1)); ++second) {
    plc.check_running();
    show_state();
  }

  const orv_tStatus state = node.status_of(errh_eAnix_plc1);
  const bool pump_is_off = leave_pump_off();
  plc.stop();
  if (state != 0) standin::check(state, "the PLC's last state");
  if (!pump_is_off) {
    throw std::runtime_error(
        "the tank's pump coil may be left on: its device did not answer, or the node's I/O was stopped, before the "
        "stop");
  }
}

}  // namespace

int main(int argc, char** argv) try {
  const std::optional<Options> options = parse(argc, argv);
  if (!options) {
    std::fputs("usage: scripts/run [--seconds N] [--port N]\n", stderr);
    return kUsageError;
  }

  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  run(*options);
  return EXIT_SUCCESS;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return EXIT_FAILURE;
}
