// The card UDP_IO: an input and an output area, exchanged with a remote host as datagrams.
#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "drivers/devices/byte_areas.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/pacing.h"
#include "drivers/method_table.h"
#include "drivers/socket.h"
#include "io/driver.h"
#include "io/error_limits.h"

namespace orv::devices::udp {
namespace {

using Body = orv_sClass_UDP_IO;
using drivers::kNoWait;
using drivers::Readiness;

/// Precedes the area if the card has `EnableHeader`, in network byte order. A received one is not looked at.
struct io_sUDP_Header {
  std::uint8_t protocol_id[2];
  std::uint16_t msg_size;  ///< Of the area alone.
  std::uint16_t msg_id[2];
};
static_assert(sizeof(io_sUDP_Header) == 8);

/// More than a socket queues, so that only a flood meets it, which must not hold up the scan.
constexpr int kMaxDatagramsPerRead = 1024;

/// The result of a failed socket call, which the log lines show.
constexpr int kCallFailed = -1;

constexpr const char* kConnectionLost = "UDP IO Connection lost, %s";
constexpr const char* kConnectionDown = "UDP IO Connection down, %s";

struct io_sLocalUDP_IO {
  drivers::Socket socket;
  drivers::Endpoint remote_addr;
  ByteAreas areas;
  std::vector<std::uint8_t> receive_buffer;  ///< Keeps what is not accepted away from the input buffer.
  orv_tTime last_receive_time;
  std::optional<orv_tTime> last_try_connect_time;
  bool softlimit_logged;
};

enum class Arrival { kAccepted, kFromStranger, kEnd };

/// Returns the `Status` that a failure gives the card.
orv_tStatus open_socket(drivers::Socket& socket, const io_sCard& card) {
  socket = drivers::Socket::udp();
  if (!socket) {
    errh_Error("UDP_IO, error creating socket, %d, '%s'", kCallFailed, card.Name);
    return IOM__UDP_SOCKET;
  }

  const std::uint16_t port = io::body_of<Body>(card).LocalPort;
  if (port != 0 && !socket.bind(port)) {
    errh_Error("UDP_IO, error bind socket, %d, '%s'", kCallFailed, card.Name);
    return IOM__UDP_BIND;
  }
  return IOM__SUCCESS;
}

std::optional<std::uint32_t> find_remote_host(const io_sCard& card) {
  auto& op = io::body_of<Body>(card);
  if (const auto address = drivers::parse_dotted(text_of(op.RemoteAddress))) return address;

  const std::string name(text_of(op.RemoteHostName));
  const std::optional<std::uint32_t> address = drivers::resolve_host(name.c_str());
  if (address) {
    copy_text(op.RemoteAddress, drivers::dotted(*address));
  } else {
    errh_Error("UDP_IO, unknown remote host %s, '%s'", name.c_str(), card.Name);
  }
  return address;
}

void set_link(Body& op, orv_eUpDownEnum link) {
  op.Link = link;
  op.Status = link == orv_eUpDownEnum_Up ? IOM__UDP_UP : IOM__UDP_DOWN;
}

Arrival socket_trouble(const io_sCard& card, const char* text) {
  errh_Error(text, card.Name);
  io::body_of<Body>(card).Status = IOM__UDP_DOWN;
  return Arrival::kEnd;
}

Arrival receive_datagram(io_sLocalUDP_IO& local, const io_sCard& card) {
  const Readiness health = local.socket.wait_writable(kNoWait);
  if (health == Readiness::kFailed) return socket_trouble(card, kConnectionLost);
  if (health != Readiness::kReady) return socket_trouble(card, kConnectionDown);

  drivers::Endpoint sender;
  const drivers::Transfer got = local.socket.receive(local.receive_buffer, &sender);
  if (got.would_block()) return Arrival::kEnd;
  if (got.failed()) return socket_trouble(card, kConnectionLost);
  if (sender.address != local.remote_addr.address) return Arrival::kFromStranger;
  if (got.ended()) return socket_trouble(card, kConnectionDown);
  return got.size == local.receive_buffer.size() ? Arrival::kAccepted : Arrival::kEnd;
}

/// Receives the datagrams that are waiting. True if one was accepted: the last such is in the input buffer.
bool udp_recv_data(io_sLocalUDP_IO& local, const io_sCard& card) {
  bool accepted = false;
  for (int count = 0; count < kMaxDatagramsPerRead; ++count) {
    const Arrival arrival = receive_datagram(local, card);
    if (arrival == Arrival::kEnd) break;
    if (arrival == Arrival::kFromStranger) continue;

    std::ranges::copy(local.receive_buffer, local.areas.input_buffer().begin());
    ++io::body_of<Body>(card).RX_Packets;
    accepted = true;
  }
  return accepted;
}

void fill_header(ByteAreas& areas, const Body& op) {
  if (areas.output_header().empty()) return;

  const io_sUDP_Header header{.protocol_id = {2, 15},
                              .msg_size = static_cast<std::uint16_t>(areas.output_area_size()),
                              .msg_id = {op.MessageId[0], op.MessageId[1]}};
  ByteWriter writer(areas.output_header(), std::endian::big);
  writer.bytes(header.protocol_id).u16(header.msg_size).u16(header.msg_id[0]).u16(header.msg_id[1]);
}

/// Whether a link that is down may be tried again now. If so, the time until the next try begins.
bool begin_reconnect(io_sLocalUDP_IO& local, const Body& op) {
  if (local.last_try_connect_time && seconds_since(*local.last_try_connect_time) < op.ReconnectTime) return false;

  local.last_try_connect_time = monotonic_now();
  return true;
}

/// The card counts no errors itself, but honours a count that the PLC program keeps.
orv_tStatus check_limits(io_tCtx ctx, const io_sCard& card, io_sLocalUDP_IO& local, io::LimitMarks marks) {
  const auto& op = io::body_of<Body>(card);
  const io::LimitReport limits(ctx, card, io::LimitWording::kDevice, marks);

  if (op.ErrorCount == op.ErrorSoftLimit && !std::exchange(local.softlimit_logged, true)) limits.soft_limit();
  return op.ErrorCount >= op.ErrorHardLimit ? limits.hard_limit_stop() : IO__SUCCESS;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocalUDP_IO>();
  auto& op = io::body_of<Body>(*cp);
  local.last_receive_time = monotonic_now();
  op.Link = orv_eUpDownEnum_Down;
  op.Status = IOM__UDP_INIT;

  if (const orv_tStatus sts = open_socket(local.socket, *cp); failed(sts)) return report(&op.Status, sts, IO__INITFAIL);

  const std::optional<std::uint32_t> host = find_remote_host(*cp);
  if (!host) return report(&op.Status, IOM__UDP_REMOTE, IO__INITFAIL);
  local.remote_addr = {*host, op.RemotePort};

  local.areas = ByteAreas(*cp, op.ByteOrdering, op.EnableHeader ? sizeof(io_sUDP_Header) : 0);
  local.receive_buffer.resize(local.areas.input_buffer().size());
  op.InputAreaSize = local.areas.input_area_size();
  op.OutputAreaSize = local.areas.output_area_size();
  op.KeepAliveDiff = 0;

  errh_Info("Init of UDP_IO '%s'", cp->Name);
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalUDP_IO>();
  auto& op = io::body_of<Body>(*cp);

  if (udp_recv_data(local, *cp)) {
    local.areas.decode_inputs(ctx, *rp, *cp);
    local.last_receive_time = monotonic_now();
    if (op.Link == orv_eUpDownEnum_Down) set_link(op, orv_eUpDownEnum_Up);
  }
  if (op.Link == orv_eUpDownEnum_Up && seconds_since(local.last_receive_time) >= op.LinkTimeout) {
    set_link(op, orv_eUpDownEnum_Down);
  }
  return check_limits(ctx, *cp, local, io::LimitMarks::kInHandler);
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalUDP_IO>();
  auto& op = io::body_of<Body>(*cp);

  const bool reconnecting = op.Link == orv_eUpDownEnum_Down;
  if (reconnecting && !begin_reconnect(local, op)) return IO__SUCCESS;

  fill_header(local.areas, op);
  local.areas.encode_outputs(ctx, *cp);
  const bool sent = local.socket.send_to(local.remote_addr, local.areas.output_buffer());
  ++op.TX_Packets;

  if (!sent) set_link(op, orv_eUpDownEnum_Down);
  if (sent && reconnecting) set_link(op, orv_eUpDownEnum_Up);
  return check_limits(ctx, *cp, local, io::LimitMarks::kLogOnly);
}

}  // namespace
}  // namespace orv::devices::udp

using namespace orv::devices::udp;

constinit const orv_sMethodBinding orv_gUDP_IO_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
