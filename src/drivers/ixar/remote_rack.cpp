// Ixar_RemoteRack: a rack behind UDP. Its read request leaves after the cards have written, so that the reply is there
// when they next read; its write request leaves before they read. The socket is never waited on.
#include <array>

#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "drivers/ixar/rack.h"
#include "drivers/method_table.h"
#include "io/driver.h"

using namespace orv;
using namespace orv::ixar;
using drivers::Readiness;

namespace {

using Body = orv_sClass_Ixar_RemoteRack;

/// Calls `take` for every receive that is ready. A failed one, as while the rack refuses, gives no bytes.
template <class Take>
void receive_waiting(drivers::Socket& socket, Take take) {
  std::array<std::uint8_t, sizeof(rnk_buf)> buffer;
  while (socket.wait_readable(drivers::kNoWait) == Readiness::kReady) {
    take(ByteView(buffer).first(socket.receive(buffer).size));
  }
}

void udp_reset(drivers::Socket& socket) {
  receive_waiting(socket, [](ByteView) {});
}

void receive_replies(io_sRackLocal& local) {
  receive_waiting(local.s, [&](ByteView datagram) {
    take_reply(local, datagram);
    ++local.remote->RX_packets;
  });
}

/// A request that is lost shows at the cards, as registers without an answer.
void send_request(io_sRackLocal& local, ByteView request) {
  local.s.send(request);
  ++local.remote->TX_packets;
}

bool connect_to_rack(io_sRackLocal& local) {
  const std::optional<std::uint32_t> address = drivers::parse_dotted(text_of(local.remote->Address));
  if (!address) return false;

  local.rem_addr = {*address, local.remote->RemotePort};
  if (local.s.connect(local.rem_addr) != Readiness::kReady) return false;

  udp_reset(local.s);  // Between binding and connecting, anybody could send to the port.
  return true;
}

orv_tStatus fail(const io_sRackLocal& local, const char* text) {
  constexpr int kResultOfFailedCall = -1;
  errh_Error(text, local.name, kResultOfFailedCall);
  local.remote->Status = IO__INITFAIL;
  return IO__ERRINIDEVICE;
}

orv_tStatus open_rack(io_sRack& rack, orv_tUInt16 local_port) {
  auto& body = io::body_of<Body>(rack);
  auto& local = rack.Local.emplace<io_sRackLocal>();
  local.name = rack.Name;
  local.remote = &body;
  local.my_addr.port = local_port;

  local.s = drivers::Socket::udp();
  if (!local.s) return fail(local, "Error creating socket for IO remote rack %s, %d");
  if (local.my_addr.port != 0 && !local.s.bind(local.my_addr.port))
    return fail(local, "Error binding local socket for IO remote rack %s, %d");
  if (!connect_to_rack(local)) return fail(local, "Error binding remote socket for IO remote rack %s, %d");

  body.RX_packets = 0;
  body.TX_packets = 0;
  body.Status = IO__NORMAL;
  errh_Info("Init of IO remote rack %s/%s:%d", rack.Name, drivers::dotted(local.rem_addr.address).c_str(),
            local.rem_addr.port);
  return IO__SUCCESS;
}

orv_tStatus IoRackInitSwap(io_sRack& rack) {
  const orv_tStatus sts = open_rack(rack, 0);
  if (failed(sts)) rack.Local.reset();  // The next event tries again.
  return sts;
}

orv_tStatus IoRackRead(io_tCtx ctx, io_sAgent*, io_sRack* rp) {
  io_sRackLocal& local = *rp->Local.get<io_sRackLocal>();
  if (ctx->read_reset != 0) {
    udp_reset(local.s);
    return IO__SUCCESS;
  }

  send_request(local, finish_write_request(local));
  receive_replies(local);
  return IO__SUCCESS;
}

orv_tStatus IoRackWrite(io_tCtx, io_sAgent*, io_sRack* rp) {
  io_sRackLocal& local = *rp->Local.get<io_sRackLocal>();
  send_request(local, finish_read_request(local));
  return IO__SUCCESS;
}

orv_tStatus IoRackInit(io_tCtx ctx, io_sAgent* ap, io_sRack* rp) {
  if (const orv_tStatus sts = open_rack(*rp, io::body_of<Body>(*rp).LocalPort); failed(sts)) return sts;
  return IoRackWrite(ctx, ap, rp);  // The first request is an empty one.
}

orv_tStatus IoRackSwap(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_eEvent event) {
  if (!is_swap_traffic(event)) return IO__SUCCESS;
  if (!rp->Local && failed(IoRackInitSwap(*rp))) return IO__ERRINIDEVICE;

  IoRackWrite(ctx, ap, rp);
  receive_replies(*rp->Local.get<io_sRackLocal>());
  return IO__SUCCESS;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  rp->Local.reset();
  return IO__SUCCESS;
}

}  // namespace

constinit const orv_sMethodBinding orv_gIxar_RemoteRack_IoMethods[] = {
    {"IoRackInit", IoRackInit}, {"IoRackSwap", IoRackSwap},   {"IoRackClose", IoRackClose},
    {"IoRackRead", IoRackRead}, {"IoRackWrite", IoRackWrite}, {},
};
