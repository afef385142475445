/*
 * Decides when a module's request is due, builds its PDU and takes in the answer. The scan counter
 * in the request links the card's Read and Write to the sending pass, while `Status` and `SendOp`
 * in the description carry the outcome back to the module's body. An answer goes through
 * `parse_answer` first, then `take_answer`, which checks it against the request before any input
 * is changed.
 */
#include "drivers/modbus/requests.h"

namespace orv::modbus {
namespace {

// Intervals of 0 and 1 both mean every scan, and leave the counter alone.
bool has_interval(const io_sCardLocalMsg& msg) { return msg.description->ScanInterval > 1; }

/// True in the first scan of each interval.
bool count_scan(io_sCardLocalMsg& msg) {
  const bool is_first = msg.interval_cnt == 0;
  // With an interval of 3 the counter goes 0, 1, 2, 0, and the call gives true only at 0. The
  // comparison is `>=` because the interval may be lowered below the count while running.
  if (++msg.interval_cnt >= msg.description->ScanInterval) msg.interval_cnt = 0;
  return is_first;
}

bool is_selected(int function, mb_tSendMask mask) {
  return ((mask & mb_mSendMask_ReadReq) != 0 && is_read(function)) ||
         ((mask & mb_mSendMask_WriteReq) != 0 && is_write(function));
}

/// Only a part of the size of an integer can switch the coil on.
std::uint16_t coil_value(ByteView part) {
  const bool is_integer = part.size() == 1 || part.size() == 2 || part.size() == 4;
  return is_integer && std::ranges::any_of(part, [](std::uint8_t byte) { return byte != 0; }) ? kCoilOn : kCoilOff;
}

std::uint16_t registers_to_read(const io_sCardLocalMsg& msg) {
  // Rounds up: 5 bytes of inputs need 3 registers. The sixth byte that comes back is dropped when
  // the answer is stored.
  return static_cast<std::uint16_t>((msg.input_area.size() + 1) / kRegisterSize);
}

ByteView make_request(const io_sCardLocalMsg& msg, std::uint8_t fc, const Transport& transport, FrameBuffer& buffer) {
  const Word addr = msg.description->Address;
  const ByteView outputs = msg.output_area.first(msg.output_size);
  // The cast would turn 256 into 0, but the count is used only after the size has passed the
  // transport's limit, which is below 256.
  const auto bc = static_cast<std::uint8_t>(outputs.size());

  switch (fc) {
    case kReadCoils:
    case kReadDiscreteInputs: return make_pdu(buffer, read_req{fc, addr, msg.no_di});

    case kReadHoldingRegisters:
    case kReadInputRegisters: return make_pdu(buffer, read_req{fc, addr, registers_to_read(msg)});

    case kWriteSingleCoil: return make_pdu(buffer, write_single_req{fc, addr, coil_value(outputs)});

    case kWriteSingleRegister: {
      // Reads from the whole rest of `Outputs`, not just the module's part, so a module with one
      // output byte still sends a full register. Only at the end of the area can the two bytes be
      // lacking.
      ByteReader area(msg.output_area, std::endian::big);
      const Word value = area.u16();
      return area.ok() ? make_pdu(buffer, write_single_req{fc, addr, value}) : ByteView{};
    }

    case kWriteMultipleCoils:
      if (outputs.size() > transport.max_coil_bytes) return {};
      return make_pdu(buffer, write_coils_req{fc, addr, msg.no_do, bc}, outputs);

    case kWriteMultipleRegisters:
      if (outputs.size() > transport.max_register_bytes) return {};
      return make_pdu(buffer, write_reg_req{fc, addr, outputs.size() / kRegisterSize, bc}, outputs);

    default: return {};
  }
}

}  // namespace

bool is_wanted(const io_sCardLocalMsg& msg) {
  return msg.description->Continous != orv_eYesNoEnum_No || msg.description->SendOp != 0;
}

// This does not advance the counter, so the result depends on the order of calls: with an interval
// above 1, it is false before the first counted scan and true after it.
bool is_resting(const io_sCardLocalMsg& msg) { return has_interval(msg) && msg.interval_cnt != 0; }

bool is_read_due(io_sCardLocalMsg& msg) {
  if (!has_interval(msg)) return true;

  msg.has_read_method = true;
  return count_scan(msg);
}

bool is_write_due(io_sCardLocalMsg& msg) {
  if (!has_interval(msg)) return true;
  // Where Read has counted this scan already, 1 marks the first scan of the interval, so Read must
  // run before Write. The write request of a read-write module is never marked by Read, and counts
  // for itself.
  return msg.has_read_method ? msg.interval_cnt == 1 : count_scan(msg);
}

ByteView build_request(const io_sCardLocalMsg& msg, mb_tSendMask mask, const Transport& transport,
                       FrameBuffer& buffer) {
  orv_sClass_Modbus_ModuleMsg& description = *msg.description;
  const orv_tModbus_FCEnum function = description.FunctionCode;
  if (!is_selected(function, mask)) return {};

  const ByteView pdu = make_request(msg, function, transport, buffer);
  if (pdu.empty()) {
    description.Status = orv_eModbusModule_StatusEnum_IllegalDataValue;
  } else {
    // Cleared once the PDU is built, not when it is answered. A request that could not be built
    // keeps `SendOp`, and so stays wanted.
    description.SendOp = false;
  }
  return pdu;
}

std::optional<Answer> parse_answer(ByteView pdu) {
  ByteReader reader(pdu, std::endian::big);
  Answer answer{.fc = reader.u8()};
  const std::uint8_t second_byte = reader.u8();

  if (answer.is_exception()) answer.ec = second_byte;
  // The function byte of an exception is above 0x80 and so is never taken for a read; its second
  // byte is a code, not a count.
  if (is_read(answer.fc)) answer.data = reader.bytes(second_byte);
  return reader.ok() ? std::optional(answer) : std::nullopt;
}

bool holds_data_asked(const io_sCardLocalMsg& msg, const Answer& answer) {
  switch (answer.fc) {
    case kReadCoils:
    // Rounds up to whole bytes: 10 inputs need (10 + 7) / 8 = 2. Surplus data are no reason to
    // refuse.
    case kReadDiscreteInputs: return answer.data.size() >= (msg.no_di + 7U) / 8U;
    case kReadHoldingRegisters:
    case kReadInputRegisters: return answer.data.size() >= registers_to_read(msg) * kRegisterSize;
    default: return true;
  }
}

void accept_answer(const io_sCardLocalMsg& msg, const Answer& answer) {
  msg.description->Status = orv_eModbusModule_StatusEnum_OK;
  // The answer to a write has no data, so nothing is copied.
  std::copy_n(answer.data.begin(), std::min(answer.data.size(), msg.input_area.size()), msg.input_area.begin());
}

bool take_answer(const io_sCardLocalMsg& msg, const Answer& answer) {
  // Exceptions come first, since their flagged function byte would fail the comparison below and
  // their code would be lost. In both failing branches the inputs keep their last values.
  if (answer.is_exception()) {
    msg.description->Status = static_cast<orv_tModbusModule_StatusEnum>(answer.ec);
  } else if (answer.fc != msg.description->FunctionCode || !holds_data_asked(msg, answer)) {
    msg.description->Status = orv_eModbusModule_StatusEnum_StatusUnknown;
  } else {
    accept_answer(msg, answer);
    return true;
  }
  return false;
}

}  // namespace orv::modbus
