// The Modbus RTU server: one thread takes the requests of a serial line, and answers them whatever their unit.
#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "drivers/driver_thread.h"
#include "drivers/method_table.h"
#include "drivers/modbus/rack_log.h"
#include "drivers/modbus/rtu_line.h"
#include "drivers/modbus/server_modules.h"
#include "drivers/object_name.h"
#include "io/driver.h"

namespace orv::modbus::rtu {
namespace {

using drivers::Frame;
using Server = orv_sClass_Modbus_RTU_Server;

/// A line that has hung up is ready for ever, and the thread has real-time priority.
constexpr std::chrono::milliseconds kPauseOnLostLine{100};

using rec_buf = std::array<std::uint8_t, 256>;

// What a running server keeps between IoRackInit and IoRackClose. The receive thread and service
// hold pointers into it, so it must stay where it was built while the thread runs.
struct io_sServerLocal {
  explicit io_sServerLocal(Server& body) : server(body) {}
  // A destructor's body runs before the members are destroyed, so the thread is told to stop
  // before receive_thread, line and mutex go, in that order.
  ~io_sServerLocal() { stop.raise(); }

  Server& server;
  drivers::SerialLine line;
  // Guards the input and output areas, which the receive thread and the card methods both use.
  thread_sMutex mutex{};
  Service service;
  orv_tTime last_req_time{};
  drivers::StopSignal stop;
  drivers::DriverThread receive_thread;  ///< Last, so that it ends first.
};

// Frames and sends an answer; the caller counts the success, this function the failure. The pause
// before the write keeps the answer apart from the request on the line.
bool rtu_send(io_sServerLocal& local, Message answer) {
  FrameBuffer buffer;
  const ByteView frame = make_frame(buffer, answer);
  if (shared(local.server.Debug)) dump_sent(frame);

  local.stop.pause(pause_time(shared(local.server.FrameTimeout)));
  if (local.line.write(frame, kWritePatience)) return true;

  ++shared(local.server.ErrorCount);
  return false;
}

// Checks, serves and answers one frame. A frame that open_frame rejects is counted but gets no
// answer, as its unit and function code may be garbled.
void answer_frame(io_sServerLocal& local, ByteView frame) {
  Server& server = local.server;
  if (frame.size() > 1 && shared(server.Debug)) dump_received(frame);

  const std::optional<Message> request = open_frame(frame);
  if (!request) {
    ++shared(server.ErrorCount);
    return;
  }

  ++shared(server.RX_packets);
  local.last_req_time = wall_now();

  FrameBuffer buffer;
  const ByteView answer = serve(local.service, request->unit_id, request->pdu, buffer);
  if (answer.empty()) {
    ++shared(server.ErrorCount);
  } else if (rtu_send(local, {request->unit_id, answer})) {
    // This also ends an earlier MB__CONNLOST. Until then the card methods convert nothing, because
    // running_service demands MB__NORMAL.
    shared(server.Status) = MB__NORMAL;
    ++shared(server.TX_packets);
  } else {
    shared(server.Status) = MB__CONNLOST;
  }
}

/// The tail of a frame that is too long must not pass for a request of its own.
void skip_to_silence(io_sServerLocal& local, drivers::Patience gap) {
  // The bytes are thrown away. Any end but an overflow leaves the loop, so a stop or a lost line
  // ends it as well as silence.
  rec_buf tail;
  while (local.line.read_frame(tail, gap, gap, &local.stop).end == Frame::kOverflow) continue;
}

// The receive thread. It waits without limit for a first byte and then collects bytes until the
// line is silent for CharTimeout, since an RTU frame has no end mark of its own.
void* mb_receive(void* data) {
  auto& local = *static_cast<io_sServerLocal*>(data);
  while (local.line.wait_readable(drivers::kForever, &local.stop) != drivers::Readiness::kStopped) {
    // Read anew for each frame, so a changed CharTimeout holds from the next one on.
    const drivers::Patience gap = wait_time(shared(local.server.CharTimeout));
    rec_buf buffer;
    const Frame got = local.line.read_frame(buffer, gap, gap, &local.stop);

    if (got.end == Frame::kSilence) {
      answer_frame(local, ByteView(buffer).first(got.size));
    } else if (got.end == Frame::kOverflow) {
      ++shared(local.server.ErrorCount);
      skip_to_silence(local, gap);
    } else if (got.end == Frame::kLineLost) {
      shared(local.server.Status) = MB__CONNLOST;
      local.stop.pause(kPauseOnLostLine);
    }
  }
  return nullptr;
}

// Brings the server up in the order of its dependencies: the thread comes last because it uses the
// line, the modules and the mutex from its first request on. After a failure the half-built local
// is left to IoRackInit.
orv_tStatus start(io_sServerLocal& local, const io_sRack& rack, IoFlags io) {
  local.line = open_line(LineSettings::of(local.server), rack.Name);
  if (!local.line) return IO__ERRINIDEVICE;

  auto modules = mb_init_channels(rack, local.server.Inputs, local.server.Outputs);
  if (!modules) return refuse_layout(rack);

  if (failed(thread_MutexInit(&local.mutex))) {
    errh_Error("Error creating mutex IO modbus rtu server %s", rack.Name);
    return IO__ERRINIDEVICE;
  }
  // The service points to the mutex in local, which has to be initialised by now and outlive the
  // service's use.
  local.service = {&kTransport, std::move(*modules), &local.mutex, io};

  if (!local.stop || failed(local.receive_thread.start("mb_receive", mb_receive, &local))) {
    errh_Error("Error creating receive thread IO modbus rtu server %s", rack.Name);
    return IO__ERRINIDEVICE;
  }

  shared(local.server.Status) = MB__NORMAL;
  return IO__SUCCESS;
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  errh_Info("Init of Modbus RTU Server %s", drivers::path_name(rp->Objid, rp->Name).c_str());

  auto& server = io::body_of<Server>(*rp);
  // A disabled server gets no local, so running_service finds none and the cards stay idle. Any
  // value other than No counts as disabled.
  if (server.DisableServer != orv_eYesNoEnum_No) return IO__SUCCESS;

  const orv_tStatus sts = start(rp->Local.emplace<io_sServerLocal>(server), *rp, IoFlags::of(*ctx));
  // This undoes the steps that start has completed, through the destructor of the local.
  if (failed(sts)) rp->Local.reset();
  return sts;
}

orv_tStatus leave_to_modules(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  rp->Local.reset();
  return IO__SUCCESS;
}

using CardMethods = ModuleMethods<orv_sClass_Modbus_RTU_ServerModule, Server, io_sServerLocal>;

}  // namespace
}  // namespace orv::modbus::rtu

using namespace orv::modbus;

constinit const orv_sMethodBinding orv_gModbus_RTU_Server_IoMethods[] = {
    {"IoRackInit", rtu::IoRackInit},
    {"IoRackRead", rtu::leave_to_modules},
    {"IoRackWrite", rtu::leave_to_modules},
    {"IoRackClose", rtu::IoRackClose},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_ServerModule_IoMethods[] = {
    {"IoCardInit", rtu::CardMethods::IoCardInit},
    {"IoCardRead", rtu::CardMethods::IoCardRead},
    {"IoCardWrite", rtu::CardMethods::IoCardWrite},
    {},
};
