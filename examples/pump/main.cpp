// The pump's node: describes its objects, starts its PLC process, and stops it at Ctrl-C.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/errh.h"
#include "examples/pump/objects.h"
#include "io/io.h"
#include "standin/classes/modbus.h"
#include "standin/plc_node.h"

namespace {

/// Prints the log, but for what this process tells of the sizes and addresses of the node. Its lines of the signals'
/// I/O, such as a signal that is not connected, it prints too.
void show(const standin::LogMessage& message) {
  if (message.anix != errh_eNAnix || message.severity != 'I' || message.text().starts_with("IO init")) {
    std::puts(message.line.c_str());
  }
}

/// Has `body` served by the pump's thread.
template <class Body>
void serve(Body& body) {
  body.Process = io_mProcess_Plc;
  body.ThreadObject = pump::kThread;
}

/// A Modbus TCP server on `port`. A client writes the level to holding register 0 of unit 1, and reads the pump and
/// its run time as two 32-bit integers from holding register 0.
void describe(standin::Description& plant, int port) {
  standin::define_modbus_classes(plant.classes);
  plant.add<orv_sClass_PlcProcess>("Node-Plc");
  plant.add<orv_sClass_PlcThread>("Node-Plc-Control", {.oix = pump::kThread.oix})->ScanTime = 0.1F;

  const auto server = plant.add<orv_sClass_Modbus_TCP_Server>("Node-Server");
  serve(*server);
  server->Port = port;
  const auto module = plant.add<orv_sClass_Modbus_TCP_ServerModule>("Node-Server-Tank");
  serve(*module);
  module->UnitId = 1;

  const auto level = plant.add<orv_sClass_Ii>("Level", {.oix = pump::kLevel.oix});
  const auto level_channel = plant.add<orv_sClass_ChanIi>("Node-Server-Tank-Level");
  level_channel->Representation = orv_eDataRepEnum_UInt16;
  plant.connect(level, level_channel);

  const auto pump = plant.add<orv_sClass_Io>("Pump", {.oix = pump::kPump.oix});
  const auto pump_channel = plant.add<orv_sClass_ChanIo>("Node-Server-Tank-Pump");
  pump_channel->Representation = orv_eDataRepEnum_Int32;
  plant.connect(pump, pump_channel);

  const auto run_time = plant.add<orv_sClass_Io>("RunTime", {.oix = pump::kRunTime.oix});
  const auto run_time_channel = plant.add<orv_sClass_ChanIo>("Node-Server-Tank-RunTime");
  run_time_channel->Representation = orv_eDataRepEnum_Int32;
  plant.connect(run_time, run_time_channel);
}

}  // namespace

int main(int argc, char** argv) try {
  if (argc != 2) {
    std::fputs("usage: pump_node PORT\n", stderr);
    return EXIT_FAILURE;
  }

  standin::Description plant;
  describe(plant, std::stoi(argv[1]));
  standin::PlcNode node(plant, show);

  standin::Handshake& plc = node.handshake();
  plc.launch(standin::executable_beside_own("pump_plc"), "Plc");
  plc.initialise();
  plc.start();
  while (!node.wait_for_stop(std::chrono::seconds(1))) plc.check_running();
  plc.stop();
  return EXIT_SUCCESS;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return EXIT_FAILURE;
}
