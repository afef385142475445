// A client's side of the protocol, whatever the transport: when a request is due, its PDU, and what its answer holds.
#pragma once

#include "drivers/modbus/classes.h"
#include "drivers/modbus/frames.h"

namespace orv::modbus {

/// The requests that a pass sends.
using mb_tSendMask = orv_tBitMask;
inline constexpr mb_tSendMask mb_mSendMask_ReadReq = 1U << 0;
inline constexpr mb_tSendMask mb_mSendMask_WriteReq = 1U << 1;

/// One request of a module: its description in the module's body, and its share of the slave's areas.
struct io_sCardLocalMsg {
  orv_sClass_Modbus_ModuleMsg* description = nullptr;
  ByteSpan input_area;   ///< The module's part of `Inputs`.
  ByteView output_area;  ///< From the module's part to the end of `Outputs`.
  std::size_t output_size = 0;
  std::uint16_t no_di = 0;
  std::uint16_t no_do = 0;
  std::optional<std::uint16_t> trans_id;  ///< Of the last request over TCP, until that is answered.
  orv_tUInt32 interval_cnt = 0;
  bool has_read_method = false;  ///< The card's Read counts the scans, so its Write must not.
};

/// Whether the request is asked for, continuously or once.
bool is_wanted(const io_sCardLocalMsg& msg);

/// Whether its scan interval holds the request back in this pass.
bool is_resting(const io_sCardLocalMsg& msg);

/// Whether the card's Read converts in this scan. Call it once a scan, as it counts them.
bool is_read_due(io_sCardLocalMsg& msg);

/// The same for the card's Write.
bool is_write_due(io_sCardLocalMsg& msg);

/// Writes the request's PDU into `buffer` and clears `SendOp`. Empty if there is nothing to send: the function is not
/// one of `mask`, or its data do not fit the transport or lie outside `Outputs`, which `Status` then tells.
ByteView build_request(const io_sCardLocalMsg& msg, mb_tSendMask mask, const Transport& transport, FrameBuffer& buffer);

struct Answer {
  std::uint8_t fc;
  std::uint8_t ec;  ///< Of an exception.
  ByteView data;    ///< Of a read.

  bool is_exception() const { return fc > kExceptionFlag; }
};

/// Nothing for a PDU of fewer than two bytes, and for one that has less data than it announces.
std::optional<Answer> parse_answer(ByteView pdu);

/// False for the answer to a read that holds fewer data than the request asked for. Such an answer is none: a part of
/// its inputs would hold what no answer carried, and a value could be half new and half old.
bool holds_data_asked(const io_sCardLocalMsg& msg, const Answer& answer);

/// Takes the answer to a request of the same function: sets `Status`, and stores what fits of the data.
void accept_answer(const io_sCardLocalMsg& msg, const Answer& answer);

/// Takes what a unit has sent the request: an exception sets its code in `Status`; another function, or fewer data than
/// asked for, sets `StatusUnknown`; else the answer is accepted, and the call gives true.
bool take_answer(const io_sCardLocalMsg& msg, const Answer& answer);

}  // namespace orv::modbus
