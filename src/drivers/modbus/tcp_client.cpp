// The Modbus TCP client. The agent sends the read requests of all its slaves before any rack waits for its answers, so
// that the devices work side by side. The answers to a scan's write requests are collected in the next scan.
#include <cstdio>

#include "base/clock.h"
#include "base/errh.h"
#include "base/text.h"
#include "base/time.h"
#include "drivers/method_table.h"
#include "drivers/modbus/client_modules.h"
#include "drivers/modbus/rack_log.h"
#include "drivers/object_name.h"
#include "drivers/socket.h"
#include "io/bus_area.h"
#include "io/driver.h"
#include "io/numbers.h"
#include "io/out_of_memory.h"
#include "remote/net_layer.h"

namespace orv::modbus::tcp {
namespace {

using drivers::Readiness;
using std::chrono::milliseconds;
using Slave = orv_sClass_Modbus_TCP_Slave;

constexpr int kReceiveBufferSize = 10000;
constexpr milliseconds kShortestConnectWait{200};
constexpr int kMostBackOffDoublings = 6;
constexpr float kDefaultMaxTimeout = 2;

constexpr std::size_t kShortestAnswer = sizeof(mbap_header) + sizeof(rsp_fault);
constexpr std::size_t kLongestAnswer = 260;

/// A pass takes no more frames that answer no waiting request, together with looks into the socket once no answer is
/// expected: enough to empty the socket, and an end to the pass when a device never stops sending.
constexpr int kMostStrayFramesAndLooks = 16;

struct io_sAgentLocal {
  std::vector<io_sRack*> slaves;
};

struct io_sRackLocal {
  drivers::Socket s;
  rec_buf received;
  SlaveAreas used;
  orv_eByteOrderingEnum byte_order;
  std::uint16_t trans_id;
  int expected_msgs;   ///< Below 0 after answers that came late.
  unsigned msgs_lost;  ///< Waits in a row that ended without an answer.
  orv_tTime last_try_connect_time;
  std::optional<orv_tTime> timeout_time;  ///< Since when answers have been missing.
};

double seconds_since(const orv_tTime& time) {
  const orv_tTime now = monotonic_now();
  orv_tDeltaTime passed;
  return time_DToFloat64(nullptr, time_Adiff(&passed, &now, &time));
}

bool is_up(const Slave& slave) { return slave.Status == MB__NORMAL; }
bool is_disabled(const Slave& slave) { return slave.DisableSlave == orv_eModbus_DisableEnum_Yes; }

void clear_inputs(const io_sRackLocal& local) { std::ranges::fill(local.used.inputs, 0); }

// The connection

std::optional<drivers::Endpoint> address_of(const io_sRack& rack) {
  const auto& slave = io::body_of<Slave>(rack);
  char host[sizeof slave.Address + 1];
  copy_text(host, text_of(slave.Address));

  in_addr address{};
  if (net_StringToAddr(host, &address) == 0) {
    errh_Error("Address error for IO modbus tcp slave %s %s", rack.Name, host);
    return std::nullopt;
  }
  const std::optional<std::uint16_t> port = port_of(slave.Port);
  if (!port) {
    errh_Error("Port error for IO modbus tcp slave %s %u", rack.Name, slave.Port);
    return std::nullopt;
  }
  return drivers::Endpoint{address.s_addr, *port};
}

bool connect_slave(io_sRackLocal& local, const io_sRack& rack) {
  local.last_try_connect_time = monotonic_now();

  drivers::Socket socket = drivers::Socket::tcp();
  if (!socket) {
    errh_Error("Error creating socket for IO modbus tcp slave %s, %d", rack.Name, socket.fd());
    return false;
  }
  if (!socket.set_receive_buffer(kReceiveBufferSize)) std::puts("Error setting receive buffer size ");

  const std::optional<drivers::Endpoint> rem_addr = address_of(rack);
  if (!rem_addr) return false;

  const milliseconds patience = std::max(milliseconds(io::body_of<Slave>(rack).ReconnectLimit), kShortestConnectWait);
  if (const Readiness outcome = socket.connect(*rem_addr, patience); outcome != Readiness::kReady) {
    const int result = outcome == Readiness::kTimeout ? 0 : -1;
    errh_Error("Error connecting remote socket for IO modbus slave %s, %d", rack.Name, result);
    return false;
  }

  local.s = std::move(socket);
  return true;
}

/// Nothing of this connection is left for the next one to complete or to answer, and no request vouches for the
/// inputs until it is answered again.
void disconnect(io_sRackLocal& local, const io_sRack& rack, orv_tStatus status) {
  io::body_of<Slave>(rack).Status = status;
  local.s.close();
  local.received.clear();
  local.expected_msgs = 0;
  local.timeout_time.reset();

  for (const io_sCard& card : io::cards(rack)) {
    for (io_sCardLocalMsg& msg : requests_of(card)) {
      msg.trans_id.reset();
      msg.description->Status = orv_eModbusModule_StatusEnum_StatusUnknown;
    }
  }
}

/// `complaint` takes the rack's name.
void give_up(io_sRackLocal& local, const io_sRack& rack, orv_tStatus status, const char* complaint) {
  disconnect(local, rack, status);
  errh_Error(complaint, rack.Name);
}

void reconnect_when_due(io_sRackLocal& local, const io_sRack& rack, Slave& slave) {
  const int back_off = 1 << std::min<int>(slave.ReconnectCount, kMostBackOffDoublings);
  if (seconds_since(local.last_try_connect_time) < back_off) return;

  if (connect_slave(local, rack)) {
    slave.ReconnectCount = 0;
    slave.Status = MB__NORMAL;
  } else {
    ++slave.ReconnectCount;
    clear_inputs(local);
  }
}

// Receiving

/// The request that waits for an answer with `trans_id`, if any. It waits no longer.
io_sCardLocalMsg* take_request(const io_sRack& rack, std::uint16_t trans_id) {
  for (const io_sCard& card : io::cards(rack)) {
    for (io_sCardLocalMsg& msg : requests_of(card)) {
      if (msg.trans_id != trans_id) continue;

      msg.trans_id.reset();
      return &msg;
    }
  }
  return nullptr;
}

bool can_begin_answer(const mbap_header& head) {
  return head.proto_id == 0 && head.frame_size() >= kShortestAnswer && head.frame_size() <= kLongestAnswer;
}

/// Delivers the whole frames among the bytes received. Gives how many of them answered no waiting request, or nothing
/// at one that is invalid.
std::optional<int> take_answers(io_sRackLocal& local, const io_sRack& rack, Slave& slave) {
  int unanswered = 0;
  while (const std::optional<mbap_header> head = local.received.head()) {
    if (!can_begin_answer(*head)) return std::nullopt;

    const std::optional<ByteView> pdu = local.received.take_pdu();
    if (!pdu) break;
    const std::optional<Answer> answer = parse_answer(*pdu);
    if (!answer) return std::nullopt;

    ++slave.RX_packets;
    const io_sCardLocalMsg* msg = take_request(rack, head->trans_id);
    if (msg == nullptr) {
      // A device that answers with other identifiers, or only late, is not answering: the wait goes on.
      ++unanswered;
      continue;
    }

    local.msgs_lost = 0;
    local.timeout_time.reset();
    --local.expected_msgs;
    take_answer(*msg, *answer);
  }
  return unanswered;
}

/// Gives how many frames came that answered no waiting request.
int receive(io_sRackLocal& local, const io_sRack& rack, Slave& slave) {
  const drivers::Transfer got = local.s.receive(local.received.room());
  local.received.add(got.size);

  if (got.failed()) {
    give_up(local, rack, MB__CONNLOST, "Error reading data. Connection lost to modbus slave, %s");
  } else if (got.ended()) {
    give_up(local, rack, MB__CONNDOWN, "Error reading data. Connection down to modbus slave, %s");
  } else if (const std::optional<int> unanswered = take_answers(local, rack, slave)) {
    return *unanswered;
  } else {
    give_up(local, rack, MB__CONNDOWN, "Invalid Modbus packet. Connection down to modbus slave, %s");
  }
  return 0;
}

void miss_answer(io_sRackLocal& local, const io_sRack& rack, const Slave& slave) {
  ++local.msgs_lost;

  const float max_timeout = io::is_empty_range(slave.MaxTimeout) ? kDefaultMaxTimeout : slave.MaxTimeout;
  if (!local.timeout_time) {
    local.timeout_time = monotonic_now();
  } else if (seconds_since(*local.timeout_time) > max_timeout) {
    give_up(local, rack, MB__CONNDOWN, "Data expected but timeout. Connection down to modbus slave, %s");
  }
}

/// Waits up to `ResponseTime` for the answers that are expected, and takes any others that have come. The outcome is in
/// `Status`.
void mb_recv_data(io_sRackLocal& local, const io_sRack& rack, Slave& slave) {
  // Frames that answer nothing do not move the end: a device that keeps sending them costs what a silent one costs.
  const drivers::Deadline deadline(milliseconds(slave.ResponseTime));
  for (int strays = 0; local.s;) {
    const bool is_expected = local.expected_msgs > 0;
    const bool may_wait = strays < kMostStrayFramesAndLooks;
    if (!is_expected) ++strays;

    const Readiness readiness =
        may_wait ? local.s.wait_readable(is_expected ? deadline.left() : drivers::kNoWait) : Readiness::kTimeout;
    if (readiness == Readiness::kTimeout) {
      if (is_expected) miss_answer(local, rack, slave);
      return;
    }

    if (readiness == Readiness::kReady) {
      strays += receive(local, rack, slave);
    } else {
      give_up(local, rack, MB__CONNLOST, "Socket Error. Connection lost to modbus slave, %s");
    }
  }
}

// Sending

/// A request whose answer has not come by the time that it is sent again has none, as over RTU: the answers to the
/// others, or the slave's time until `MaxTimeout`, must not keep its last values trusted.
void show_unanswered(const io_sCardLocalMsg& msg) {
  msg.description->Status = orv_eModbusModule_StatusEnum_StatusUnknown;
}

void send_request(io_sRackLocal& local, const io_sRack& rack, Slave& slave, io_sCardLocalMsg& msg, ByteView pdu) {
  // Once the counter has wrapped, a request that was never answered may still hold the identifier.
  if (const io_sCardLocalMsg* stale = take_request(rack, ++local.trans_id)) show_unanswered(*stale);
  if (msg.trans_id) show_unanswered(msg);
  msg.trans_id = local.trans_id;

  FrameBuffer buffer;
  const mbap_header head{.trans_id = local.trans_id, .unit_id = static_cast<std::uint8_t>(msg.description->UnitId)};
  if (!local.s.send(make_frame(buffer, head, pdu))) {
    return give_up(local, rack, MB__CONNDOWN, "Connection down to modbus slave, %s");
  }

  ++local.expected_msgs;
  ++slave.TX_packets;
}

/// A request that is not wanted or that rests also holds back the one behind it.
void send_module(io_sRackLocal& local, const io_sRack& rack, Slave& slave, std::span<io_sCardLocalMsg> requests,
                 mb_tSendMask mask) {
  for (io_sCardLocalMsg& msg : requests) {
    if (!is_wanted(msg)) break;
    if (is_resting(msg)) return;

    FrameBuffer buffer;
    const ByteView pdu = build_request(msg, mask, kTransport, buffer);
    if (!pdu.empty()) send_request(local, rack, slave, msg, pdu);
    if (!is_up(slave)) return;
  }

  if (slave.SingleOp != orv_eYesNoEnum_No) mb_recv_data(local, rack, slave);
}

void mb_send_data(io_sRackLocal& local, const io_sRack& rack, Slave& slave, mb_tSendMask mask) {
  for (const io_sCard& card : io::cards(rack)) {
    const std::span<io_sCardLocalMsg> requests = requests_of(card);
    if (!requests.empty() && is_up(slave)) send_module(local, rack, slave, requests, mask);
  }
}

// Modbus_Master

orv_tStatus IoAgentInit(io_tCtx, io_sAgent* ap) {
  const auto make_data = [ap] {
    ap->Local.emplace<io_sAgentLocal>().slaves = slaves_of(*ap, orv_eClass_Modbus_TCP_Slave);
    return IO__SUCCESS;
  };
  return io::unless_out_of_memory(make_data, [ap] {
    errh_Error("ERROR config Modbus Master %s - %s", ap->Name, "calloc");
    return IO__ERRINIDEVICE;
  });
}

orv_tStatus IoAgentRead(io_tCtx, io_sAgent* ap) {
  for (const io_sRack* rack : ap->Local.get<io_sAgentLocal>()->slaves) {
    auto* local = rack->Local.get<io_sRackLocal>();
    auto& slave = io::body_of<Slave>(*rack);
    if (local == nullptr || !is_up(slave)) continue;

    mb_recv_data(*local, *rack, slave);
    if (!is_disabled(slave)) mb_send_data(*local, *rack, slave, mb_mSendMask_ReadReq);
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentWrite(io_tCtx, io_sAgent*) { return IO__SUCCESS; }

orv_tStatus IoAgentClose(io_tCtx, io_sAgent*) { return IO__SUCCESS; }

// Modbus_TCP_Slave

void follow_disable_order(io_sRackLocal& local, const io_sRack& rack, Slave& slave) {
  if (slave.DisableSlave == orv_eModbus_DisableEnum_Disconnect) {
    disconnect(local, rack, MB__CONNDOWN);
    slave.DisableSlave = orv_eModbus_DisableEnum_Yes;
  }
  if (slave.Status == MB__DISABLED && slave.DisableSlave == orv_eModbus_DisableEnum_No) slave.Status = MB__NORMAL;
}

void show_disabled(Slave& slave) {
  if (is_disabled(slave) && slave.Status != MB__CONNDOWN) slave.Status = MB__DISABLED;
}

void count_errors(const io_sRackLocal& local, Slave& slave) {
  slave.ErrorCount = is_up(slave) || is_disabled(slave) ? 0 : slave.ErrorCount + 1;
  if (slave.ErrorCount > slave.ErrorLimit) clear_inputs(local);
}

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) {
  errh_Info("Init of Modbus TCP Slave and Modules %s", drivers::path_name(rp->Objid, rp->Name).c_str());

  auto& slave = io::body_of<Slave>(*rp);
  const auto byte_order = slave.ByteOrderingLE ? orv_eByteOrderingEnum_LittleEndian : orv_eByteOrderingEnum_BigEndian;
  const std::optional<SlaveAreas> used = lay_out_tcp_modules(*rp, {slave.Inputs, slave.Outputs}, byte_order);
  if (!used) return refuse_layout(*rp);

  auto& local = rp->Local.emplace<io_sRackLocal>();
  local.used = *used;
  local.byte_order = byte_order;
  slave.Status = connect_slave(local, *rp) ? MB__NORMAL : MB__CONNDOWN;
  return IO__SUCCESS;
}

orv_tStatus IoRackRead(io_tCtx, io_sAgent*, io_sRack* rp) {
  auto& local = *rp->Local.get<io_sRackLocal>();
  auto& slave = io::body_of<Slave>(*rp);
  follow_disable_order(local, *rp, slave);

  const bool is_down = slave.Status == MB__CONNDOWN || slave.Status == MB__CONNLOST;
  if (is_down && !is_disabled(slave)) reconnect_when_due(local, *rp, slave);
  if (is_up(slave) && slave.SingleOp == orv_eYesNoEnum_No) mb_recv_data(local, *rp, slave);

  show_disabled(slave);
  count_errors(local, slave);
  return IO__SUCCESS;
}

orv_tStatus IoRackWrite(io_tCtx, io_sAgent*, io_sRack* rp) {
  auto& local = *rp->Local.get<io_sRackLocal>();
  auto& slave = io::body_of<Slave>(*rp);

  local.expected_msgs = 0;  // The answers that this scan's reads still owe are not waited for again.
  if (!is_disabled(slave)) mb_send_data(local, *rp, slave, mb_mSendMask_WriteReq);
  show_disabled(slave);
  return IO__SUCCESS;
}

/// The connection goes with the rack's record.
orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

// Modbus_Module and Modbus_ModuleReadWrite

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto* local = rp->Local.get<io_sRackLocal>();
  const std::span<io_sCardLocalMsg> requests = requests_of(*cp);
  if (local == nullptr || requests.empty()) return IO__SUCCESS;

  const auto& slave = io::body_of<Slave>(*rp);
  if (is_read_due(requests.front()) && is_up(slave)) {
    io_bus_card_read(ctx, rp, cp, slave.Inputs, nullptr, local->byte_order, orv_eFloatRepEnum_FloatIntel);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const auto* local = rp->Local.get<io_sRackLocal>();
  const std::span<io_sCardLocalMsg> requests = requests_of(*cp);
  if (local == nullptr || requests.empty()) return IO__SUCCESS;

  auto& slave = io::body_of<Slave>(*rp);
  if (is_write_due(requests.back()) && is_up(slave)) {
    io_bus_card_write(ctx, cp, slave.Outputs, local->byte_order, orv_eFloatRepEnum_FloatIntel);
  }
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::modbus::tcp

using namespace orv::modbus;

constinit const orv_sMethodBinding orv_gModbus_Master_IoMethods[] = {
    {"IoAgentInit", tcp::IoAgentInit},
    {"IoAgentRead", tcp::IoAgentRead},
    {"IoAgentWrite", tcp::IoAgentWrite},
    {"IoAgentClose", tcp::IoAgentClose},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_TCP_Slave_IoMethods[] = {
    {"IoRackInit", tcp::IoRackInit},
    {"IoRackRead", tcp::IoRackRead},
    {"IoRackWrite", tcp::IoRackWrite},
    {"IoRackClose", tcp::IoRackClose},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_Module_IoMethods[] = {
    {"IoCardInit", init_module},
    {"IoCardRead", tcp::IoCardRead},
    {"IoCardWrite", tcp::IoCardWrite},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_ModuleReadWrite_IoMethods[] = {
    {"IoCardInit", init_read_write_module},
    {"IoCardRead", tcp::IoCardRead},
    {"IoCardWrite", tcp::IoCardWrite},
    {},
};
