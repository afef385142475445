// The Modbus TCP server as the scan thread sees it: its start, its data, and its modules' methods.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "drivers/method_table.h"
#include "drivers/modbus/rack_log.h"
#include "drivers/modbus/server_modules.h"
#include "drivers/modbus/tcp_connections.h"
#include "drivers/object_name.h"
#include "io/bus_area.h"
#include "io/driver.h"

namespace orv::modbus::tcp {
namespace {

using Server = orv_sClass_Modbus_TCP_Server;

// Each failed attempt is followed by the interval, the last one included, so ten failures hold up
// the caller for 100 seconds before it gives up.
constexpr int kBindAttempts = 10;
constexpr std::chrono::seconds kBindInterval{10};
constexpr int kBacklog = 16;

// Destruction runs from the last member to the first. The service holds the mutex's address, so
// this object must stay where it is once `start` has filled it.
struct io_sServerLocal {
  std::vector<std::uint8_t> inputs;
  std::vector<std::uint8_t> outputs;
  thread_sMutex mutex;
  Service service;
  std::optional<Connections> connections;  ///< Last, so that its threads end first.
};

// The signal can arrive between a failing call and its caller's look at `errno`, so the value is
// saved here and put back after `poll` and `write` may have changed it.
void signal_callback_handler(int signum) {
  const int interrupted_errno = errno;
  orv_tString40 text;
  format_text(text, "Caught signal SIGPIPE %d\n", signum);

  // If the broken pipe is standard output itself, writing to it would raise the signal again, and so on for ever.
  pollfd output{STDOUT_FILENO, POLLOUT, 0};
  // With a timeout of 0 `poll` returns at once. The comparison is exact: a broken output reports
  // POLLERR, alone or beside POLLOUT, and the text is then dropped.
  if (poll(&output, 1, 0) == 1 && output.revents == POLLOUT) {
    std::ignore = write(STDOUT_FILENO, text, text_of(text).size());
  }
  errno = interrupted_errno;
}

// Without a handler, a write to a connection that the client has closed would end the process.
// With one, the write fails with EPIPE instead. The handler holds for the whole process.
void catch_broken_pipes() {
  struct sigaction action {};
  action.sa_handler = signal_callback_handler;
  // Restartable system calls go on after the handler instead of failing with EINTR.
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

/// The connections of an earlier run keep the port busy for about a minute.
bool bind_patiently(drivers::Socket& socket, std::uint16_t port) {
  for (int attempt = 0; attempt < kBindAttempts; ++attempt) {
    if (socket.bind(port)) return true;

    std::perror("Modbus TCP Bind socket failure, retrying... ");
    sleep_for(kBindInterval);
  }
  return false;
}

/// Closed after a failure, which is logged.
drivers::Socket open_listener(const io_sRack& rack, std::uint16_t port) {
  std::printf("ruid: %d\n", static_cast<int>(getuid()));

  drivers::Socket socket = drivers::Socket::tcp();
  if (!socket) {
    errh_Error("Error creating socket for IO modbus tcp server %s, %d", rack.Name, socket.fd());
    return {};
  }

  if (!bind_patiently(socket, port) || !socket.listen(kBacklog)) {
    std::puts("Modbus TCP Bind socket failure, exiting");
    errh_Error("Error bind socket to port for IO modbus tcp server %s, %d", rack.Name, socket.fd());
    return {};
  }

  errh_Info("Modbus TCP Sever bind to port %d, %s", port, rack.Name);
  return socket;
}

// The areas need their final size before `mb_init_channels` is given them, since a later resize
// could move their storage.
void allocate_areas(io_tCtx ctx, const io_sRack& rack, io_sServerLocal& local) {
  orv_tUInt32 inputs_size = 0;
  orv_tUInt32 outputs_size = 0;
  for (const io_sCard& card : io::cards(rack)) io_bus_card_area_size(ctx, &card, &inputs_size, &outputs_size);

  local.inputs.resize(inputs_size);
  local.outputs.resize(outputs_size);
}

// Returns at the first failure and leaves `local` partly filled, for `IoRackInit` to reset. The
// connections come last because their threads use the service, which must by then have its modules
// and an initialised mutex.
orv_tStatus start(io_tCtx ctx, const io_sRack& rack, io_sServerLocal& local) {
  auto& server = io::body_of<Server>(rack);
  const std::optional<std::uint16_t> port = port_of(server.Port);
  if (!port) {
    errh_Error("Port error for IO modbus tcp server %s %u", rack.Name, server.Port);
    return IO__ERRINIDEVICE;
  }

  drivers::Socket listener = open_listener(rack, *port);
  if (!listener) return orv_cNStatus;
  if (const orv_tStatus sts = thread_MutexInit(&local.mutex); failed(sts)) return sts;

  allocate_areas(ctx, rack, local);
  auto modules = mb_init_channels(rack, local.inputs, local.outputs);
  if (!modules) return refuse_layout(rack);
  local.service = {&kTransport, std::move(*modules), &local.mutex, IoFlags::of(*ctx)};

  local.connections.emplace(rack.Name, server, local.service, std::move(listener));
  if (const orv_tStatus sts = local.connections->start(); failed(sts)) return sts;

  server.Status = MB__NORMAL;
  return IO__SUCCESS;
}

/// Copies the beginning of a data area into the server's object.
void show(io_sServerLocal& local, ByteView area, ByteSpan attribute) {
  // This is the mutex that the service was given. The shorter length decides: an area of 10 bytes
  // changes only the first 10 of a longer attribute, and an area longer than the attribute is cut.
  const threads::MutexLock lock(&local.mutex);
  std::copy_n(area.begin(), std::min(area.size(), attribute.size()), attribute.begin());
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  catch_broken_pipes();
  errh_Info("Init of Modbus TCP Server %s", drivers::path_name(rp->Objid, rp->Name).c_str());

  auto& server = io::body_of<Server>(*rp);
  server.Connections = 0;
  // A disabled server is a success without local data. `IoRackRead` and `IoRackWrite` then find
  // none and do nothing, as they do after a failed start.
  if (server.DisableServer != orv_eYesNoEnum_No) return IO__SUCCESS;

  const orv_tStatus sts = start(ctx, *rp, rp->Local.emplace<io_sServerLocal>());
  if (failed(sts)) rp->Local.reset();
  return sts;
}

orv_tStatus IoRackRead(io_tCtx, io_sAgent*, io_sRack* rp) {
  if (auto* local = rp->Local.get<io_sServerLocal>()) show(*local, local->inputs, io::body_of<Server>(*rp).Inputs);
  return IO__SUCCESS;
}

orv_tStatus IoRackWrite(io_tCtx, io_sAgent*, io_sRack* rp) {
  if (auto* local = rp->Local.get<io_sServerLocal>()) show(*local, local->outputs, io::body_of<Server>(*rp).Outputs);
  return IO__SUCCESS;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  rp->Local.reset();
  return IO__SUCCESS;
}

using CardMethods = ModuleMethods<orv_sClass_Modbus_TCP_ServerModule, Server, io_sServerLocal>;

}  // namespace
}  // namespace orv::modbus::tcp

using namespace orv::modbus;

constinit const orv_sMethodBinding orv_gModbus_TCP_Server_IoMethods[] = {
    {"IoRackInit", tcp::IoRackInit},
    {"IoRackRead", tcp::IoRackRead},
    {"IoRackWrite", tcp::IoRackWrite},
    {"IoRackClose", tcp::IoRackClose},
    {},
};

// No `IoCardClose` is listed: the data areas belong to the rack and go when `IoRackClose` resets
// its local data.
constinit const orv_sMethodBinding orv_gModbus_TCP_ServerModule_IoMethods[] = {
    {"IoCardInit", tcp::CardMethods::IoCardInit},
    {"IoCardRead", tcp::CardMethods::IoCardRead},
    {"IoCardWrite", tcp::CardMethods::IoCardWrite},
    {},
};
