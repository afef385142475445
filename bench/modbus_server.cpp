// A libmodbus client reading 100 registers from our TCP server, over the same from a libmodbus server.

#include <cstdlib>
#include <string>

#include "bench/compare.h"
#include "bench/io_units.h"
#include "standin/classes/modbus.h"
#include "standin/modbus_peer.h"
#include "standin/node.h"
#include "standin/reserved_port.h"

namespace {

constexpr int kRegisters = 100;
constexpr int kUnit = 1;
constexpr int kReads = 5000;

// Both servers are measured by this same client, so its cost is in both sides of the ratio. The
// connection closes on return, before either caller shuts its server down.
double microseconds_per_read(std::uint16_t port) {
  const standin::ModbusLink client = standin::connect_modbus(port, kUnit);
  const auto read = [&] {
    std::uint16_t values[kRegisters];
    if (modbus_read_registers(client.get(), 0, kRegisters, values) != kRegisters) std::abort();
  };

  // The first read is not timed, which keeps the start of the connection's traffic out of the
  // mean.
  read();
  return bench::nanoseconds_each(kReads, read) / 1000;
}

double our_server() {
  const standin::ReservedPort port;
  standin::Description plant;
  standin::define_modbus_classes(plant.classes);
  bench::add_unit<orv_sClass_Modbus_TCP_Server>(plant, "Node-Server")->Port = port.number();
  bench::add_unit<orv_sClass_Modbus_TCP_ServerModule>(plant, "Node-Server-Unit")->UnitId = kUnit;
  // One Int16 channel per register, so the 100 channels cover the whole range that the client
  // reads from address 0.
  for (int i = 0; i < kRegisters; ++i) {
    plant.add<orv_sClass_ChanIo>("Node-Server-Unit-Ch" + std::to_string(i))->Representation = orv_eDataRepEnum_Int16;
  }

  const standin::Node node(plant);
  const io_tCtx ctx = bench::start_io();

  // This thread is busy as the client and makes no I/O pass meanwhile, so the requests have to be
  // answered on another thread.
  const double result = microseconds_per_read(port.number());
  io_close(ctx);
  return result;
}

/// The usual loop of a libmodbus server, with nothing added.
double libmodbus_server() {
  const standin::ReservedPort port;
  const standin::ModbusLink server(modbus_new_tcp("127.0.0.1", port.number()));
  // Listens before the thread starts, so the client can connect at once: the kernel queues the
  // connection until it is accepted.
  const orv::Descriptor listener(modbus_tcp_listen(server.get(), 1));

  const std::jthread thread([&] {
    std::uint16_t registers[kRegisters] = {};
    // Only holding registers are mapped, from address 0, since the tables left out are zero in
    // size.
    modbus_mapping_t tables{.nb_registers = kRegisters, .tab_registers = registers};
    std::uint8_t request[MODBUS_MAX_ADU_LENGTH];

    // `modbus_tcp_accept` takes a pointer to the socket, so it gets a copy and `listener` keeps
    // its own descriptor to close.
    int listening = listener.get();
    modbus_tcp_accept(server.get(), &listening);
    // Ends when `modbus_receive` fails, which happens once the client has closed its connection.
    for (int size; (size = modbus_receive(server.get(), request)) > 0;) {
      modbus_reply(server.get(), request, size, &tables);
    }
  });
  // The client is gone when this call returns, which ends the server's loop. Only then does the
  // destructor of `thread` join it, so the join does not hang.
  return microseconds_per_read(port.number());
}

}  // namespace

int main() {
  bench::compare({.name = "modbus_server",
                  .limit = 1.1,
                  .unit = "us",
                  .ours = [] { return bench::in_own_process(our_server); },
                  .floor = [] { return bench::in_own_process(libmodbus_server); }});
}
