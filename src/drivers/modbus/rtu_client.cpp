// The Modbus RTU client. A line carries one exchange at a time, so the agent makes them all: the reads in its Read and
// the writes in its Write. The racks only hold the data.
#include <cstdio>

#include "base/clock.h"
#include "base/errh.h"
#include "drivers/method_table.h"
#include "drivers/modbus/client_modules.h"
#include "drivers/modbus/rack_log.h"
#include "drivers/modbus/rtu_line.h"
#include "drivers/object_name.h"
#include "io/bus_area.h"
#include "io/driver.h"

namespace orv::modbus::rtu {
namespace {

using drivers::Frame;
using Master = orv_sClass_Modbus_RTU_Master;
using Slave = orv_sClass_Modbus_RTU_Slave;

/// For the devices to settle after the line was set up.
constexpr std::chrono::seconds kSettlingTime{2};

/// Twice the longest frame: a line that fills it is not going to pause.
using Telegram = std::array<std::uint8_t, 512>;

/// There only once the line is set up.
struct io_sAgentLocal {
  drivers::SerialLine line;
  std::vector<io_sRack*> slaves;
};

struct io_sRackLocal {
  SlaveAreas used;
  bool reset_inputs;  ///< The stall action holds the inputs at zero, and the cards convert that.
};

bool send_request(drivers::SerialLine& line, const Master& master, Slave& slave, Message request) {
  FrameBuffer buffer;
  const ByteView frame = make_frame(buffer, request);
  if (master.Debug) dump_sent(frame);

  line.discard_input();  // What has come since the last exchange cannot answer this one.
  if (!line.write(frame, kWritePatience)) {
    ++slave.ErrorCount;
    return false;
  }

  ++slave.TX_packets;
  return true;
}

std::optional<Message> receive_answer(drivers::SerialLine& line, const Master& master, Slave& slave,
                                      Telegram& telegram) {
  const Frame got = line.read_frame(telegram, wait_time(master.ReceiveTimeout), wait_time(master.CharTimeout));
  if (got.end == Frame::kNothing) return std::nullopt;
  if (got.size < kCrcSize) {
    if (master.Debug) std::puts(got.size == 0 ? "Rcv: Nothing to read" : "Rcv: Data size < 2");
    return std::nullopt;
  }

  const ByteView frame = ByteView(telegram).first(got.size);
  if (master.Debug) dump_received(frame);

  const std::optional<Message> message = frame.size() < telegram.size() ? open_frame(frame) : std::nullopt;
  if (message) {
    ++slave.RX_packets;
  } else {
    ++slave.ErrorCount;
  }
  return message;
}

/// What the request's unit has sent back, if anything that parses.
std::optional<Answer> ask(drivers::SerialLine& line, const Master& master, Slave& slave, const io_sCardLocalMsg& msg,
                          ByteView pdu, Telegram& telegram) {
  const Message request{static_cast<std::uint8_t>(msg.description->UnitId), pdu};
  if (!send_request(line, master, slave, request)) return std::nullopt;

  const std::optional<Message> reply = receive_answer(line, master, slave, telegram);
  if (!reply || reply->unit_id != request.unit_id) return std::nullopt;
  return parse_answer(reply->pdu);
}

/// One exchange, whose outcome the request's `Status` tells. True if the unit has answered, not with an exception, and
/// with all the data asked for.
bool rtu_send(drivers::SerialLine& line, const Master& master, Slave& slave, const io_sCardLocalMsg& msg,
              ByteView pdu) {
  Telegram telegram;
  if (const std::optional<Answer> answer = ask(line, master, slave, msg, pdu, telegram)) {
    return take_answer(msg, *answer);
  }
  msg.description->Status = orv_eModbusModule_StatusEnum_StatusUnknown;
  return false;
}

void mb_rtu_send_data(drivers::SerialLine& line, const Master& master, const io_sRack& rack, mb_tSendMask mask) {
  auto& slave = io::body_of<Slave>(rack);
  for (const io_sCard& card : io::cards(rack)) {
    for (const io_sCardLocalMsg& msg : requests_of(card)) {
      if (!is_wanted(msg) || is_resting(msg)) continue;

      FrameBuffer buffer;
      if (const ByteView pdu = build_request(msg, mask, kTransport, buffer); !pdu.empty()) {
        const bool is_answered = rtu_send(line, master, slave, msg, pdu);
        slave.Status = is_answered ? MB__NORMAL : MB__CONNDOWN;
        if (!is_answered) ++slave.ErrorCount;
      }

      // An answer has already been followed by a silence of `CharTimeout`.
      if (card.next != nullptr) sleep_for(pause_time(master.FrameTimeout - master.CharTimeout));
    }
  }
}

bool is_polled(const io_sRack& rack) {
  return rack.Local.get<io_sRackLocal>() != nullptr && io::body_of<Slave>(rack).DisableSlave != orv_eYesNoEnum_Yes;
}

void supervise(const io_sCtx& ctx, const io_sRack& rack) {
  auto& local = *rack.Local.get<io_sRackLocal>();
  const auto& slave = io::body_of<Slave>(rack);

  if (slave.ErrorCount < slave.ErrorLimit) {
    local.reset_inputs = false;
  } else if (slave.StallAction == orv_eStallActionEnum_ResetInputs) {
    std::ranges::fill(local.used.inputs, 0);
    local.reset_inputs = true;
  } else if (slave.StallAction == orv_eStallActionEnum_EmergencyBreak) {
    ctx.Node->EmergBreakTrue = 1;
  }
}

// Modbus_RTU_Master

orv_tStatus IoAgentInit(io_tCtx, io_sAgent* ap) {
  drivers::SerialLine line = open_line(LineSettings::of(io::body_of<Master>(*ap)), ap->Name);
  if (!line) return IO__ERRINIDEVICE;
  sleep_for(kSettlingTime);

  auto& local = ap->Local.emplace<io_sAgentLocal>();
  local.line = std::move(line);
  local.slaves = slaves_of(*ap, orv_eClass_Modbus_RTU_Slave);
  return IO__SUCCESS;
}

orv_tStatus IoAgentRead(io_tCtx ctx, io_sAgent* ap) {
  auto& local = *ap->Local.get<io_sAgentLocal>();
  for (const io_sRack* rack : local.slaves) {
    if (!is_polled(*rack)) continue;

    mb_rtu_send_data(local.line, io::body_of<Master>(*ap), *rack, mb_mSendMask_ReadReq);
    supervise(*ctx, *rack);
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentWrite(io_tCtx, io_sAgent* ap) {
  auto& local = *ap->Local.get<io_sAgentLocal>();
  for (const io_sRack* rack : local.slaves) {
    if (is_polled(*rack)) mb_rtu_send_data(local.line, io::body_of<Master>(*ap), *rack, mb_mSendMask_WriteReq);
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentClose(io_tCtx, io_sAgent* ap) {
  if (auto* local = ap->Local.get<io_sAgentLocal>()) local->line.close();
  return IO__SUCCESS;
}

// Modbus_RTU_Slave

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) {
  errh_Info("Init of Modbus RTU Slave and Modules %s", drivers::path_name(rp->Objid, rp->Name).c_str());

  auto& slave = io::body_of<Slave>(*rp);
  const std::optional<SlaveAreas> used = lay_out_rtu_modules(*rp, {slave.Inputs, slave.Outputs});
  if (!used) return refuse_layout(*rp);

  rp->Local.emplace<io_sRackLocal>().used = *used;
  slave.Status = MB__NORMAL;
  return IO__SUCCESS;
}

orv_tStatus leave_to_agent(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

// Modbus_RTU_Module

/// Null unless the card is a module of a slave on a line that is set up.
io_sCardLocalMsg* request_of(const io_sAgent& agent, const io_sRack& rack, const io_sCard& card) {
  if (agent.Local.get<io_sAgentLocal>() == nullptr || rack.Local.get<io_sRackLocal>() == nullptr) return nullptr;
  return requests_of(card).data();
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  io_sCardLocalMsg* msg = request_of(*ap, *rp, *cp);
  if (msg == nullptr || !is_read_due(*msg)) return IO__SUCCESS;

  const auto& slave = io::body_of<Slave>(*rp);
  if (slave.Status == MB__NORMAL || rp->Local.get<io_sRackLocal>()->reset_inputs) {
    io_bus_card_read(ctx, rp, cp, slave.Inputs, nullptr, orv_eByteOrderingEnum_BigEndian, orv_eFloatRepEnum_FloatIntel);
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  io_sCardLocalMsg* msg = request_of(*ap, *rp, *cp);
  if (msg == nullptr || !is_write_due(*msg)) return IO__SUCCESS;

  auto& slave = io::body_of<Slave>(*rp);
  if (slave.Status == MB__NORMAL) {
    io_bus_card_write(ctx, cp, slave.Outputs, orv_eByteOrderingEnum_BigEndian, orv_eFloatRepEnum_FloatIntel);
  }
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::modbus::rtu

using namespace orv::modbus;

constinit const orv_sMethodBinding orv_gModbus_RTU_Master_IoMethods[] = {
    {"IoAgentInit", rtu::IoAgentInit},
    {"IoAgentRead", rtu::IoAgentRead},
    {"IoAgentWrite", rtu::IoAgentWrite},
    {"IoAgentClose", rtu::IoAgentClose},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Slave_IoMethods[] = {
    {"IoRackInit", rtu::IoRackInit},
    {"IoRackRead", rtu::leave_to_agent},
    {"IoRackWrite", rtu::leave_to_agent},
    {"IoRackClose", rtu::leave_to_agent},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Module_IoMethods[] = {
    {"IoCardInit", init_module},
    {"IoCardRead", rtu::IoCardRead},
    {"IoCardWrite", rtu::IoCardWrite},
    {},
};
