// Single telegrams on a Softing board: the rack `Pb_FDL_SAP` and its card `Pb_FDL_DataTransfer`.
#include <cstdio>
#include <limits>

#include "base/errh.h"
#include "drivers/method_table.h"
#include "drivers/object_name.h"
#include "drivers/profibus/softing_agent.h"
#include "drivers/profibus/softing_requests.h"
#include "io/bus_area.h"

namespace orv::profibus {
namespace {

using AccessPoint = orv_sClass_Pb_FDL_SAP;
using Transfer = orv_sClass_Pb_FDL_DataTransfer;

/// What a telegram's length byte can say.
constexpr std::size_t kMaxLength = std::numeric_limits<std::uint8_t>::max();
// Bounds both areas in IoCardInit. An output area between 256 and 65535 bytes is still made there;
// it is send_outputs that refuses it.
constexpr orv_tUInt32 kMaxArea = std::numeric_limits<std::uint16_t>::max();
// Identities run from 0 to 127 and then start again at 0, so each fits the signed byte of the
// descriptor.
constexpr int kInvokeIdentities = 128;
constexpr std::uint8_t kPriority = 1;

/// The event thread fills `input_area` and looks at `invoke_id`: they, and the card's `Local`, need the agent's mutex.
struct io_sFDLCardLocal {
  std::optional<std::int8_t> invoke_id;  ///< That of the request whose confirmation is outstanding.
  std::vector<std::uint8_t> input_area;
  std::vector<std::uint8_t> output_area;
  orv_eByteOrderingEnum byte_ordering;
  orv_eFloatRepEnum float_representation;
};

// Sending, with the mutex held.

/// Sends `header`, given its length, and the card's outputs.
template <class Header>
bool send_outputs(io_sAgentLocal& agent, const io_sCard& card, Service service, Header header) {
  // The card must have its driver data, which is dereferenced unchecked; IoCardWrite makes sure of
  // that.
  auto& local = *card.Local.get<io_sFDLCardLocal>();
  if (local.output_area.size() > kMaxLength) {
    errh_Error("Profibus FDL Data transfer '%s' - more than %d bytes of output, nothing sent", card.Name,
               static_cast<int>(kMaxLength));
    return false;
  }

  // The length check above comes first because this field is a single byte: 256 would be sent as
  // 0.
  header.length = local.output_area.size();
  ByteWriter request(agent.request_buffer, std::endian::native);
  request.bytes(bytes_of(header)).bytes(local.output_area);

  // The identity is used up even if sending fails, so the next request gets another one.
  const std::int8_t invoke_id = std::exchange(agent.invoke_id, (agent.invoke_id + 1) % kInvokeIdentities);
  if (!send_request(service, request.written(), invoke_id)) return false;

  // Recorded only for a request that was accepted. The confirmation cannot overtake this line,
  // since the event thread needs the mutex that the caller holds. A new request replaces the
  // identity of an older one, whose confirmation then finds no card.
  local.invoke_id = invoke_id;
  return true;
}

// Any type other than SDA and SRD is sent as SDN.
Service service_for(orv_ePbFDLDataTransferTypeEnum type) {
  if (type == orv_ePbFDLDataTransferTypeEnum_FDLIF_SDA) return kFdlSda;
  return type == orv_ePbFDLDataTransferTypeEnum_FDLIF_SRD ? kFdlSrd : kFdlSdn;
}

bool fdlif_sda_sdn_sdr_req(io_sAgentLocal& agent, const AccessPoint& access_point, const io_sCard& card) {
  const auto& transfer = io::body_of<Transfer>(card);
  const T_FDLIF_SDN_SDA_SRD_REQ header{.ssap = static_cast<std::uint8_t>(access_point.SAP_Nr),
                                       .dsap = static_cast<std::uint8_t>(transfer.DestSAP),
                                       .rem_add = static_cast<std::uint8_t>(access_point.SlaveAddress),
                                       .priority = kPriority};
  return send_outputs(agent, card, service_for(transfer.Type), header);
}

// A responder sends nothing to a station of its own accord; it hands the board the outputs as the
// reply for its access point. The identity that send_outputs records is never matched, because
// take_requester passes over responders.
bool fdlif_reply_update_mult_req(io_sAgentLocal& agent, const AccessPoint& access_point, const io_sCard& card) {
  const T_FDLIF_RUP_REQ header{.sap_nr = static_cast<std::uint8_t>(access_point.SAP_Nr), .priority = kPriority};
  return send_outputs(agent, card, kFdlReplyUpdate, header);
}

// Receiving, with the mutex held.

/// Copies a telegram that claims `length` bytes, as far as it came and the card has room.
void store_inputs(const io_sCard& card, ByteView received, std::size_t length) {
  auto* local = card.Local.get<io_sFDLCardLocal>();
  if (local == nullptr) return;

  // The smallest of the three wins: a telegram that claims 20 bytes, of which 12 came, for an area
  // of 16, copies 12. The rest of the area keeps its older bytes.
  const std::size_t size = std::min({length, received.size(), local->input_area.size()});
  std::copy_n(received.begin(), size, local->input_area.begin());
}

/// The card that waits for this confirmation, which it then no longer does; null if there is none.
const io_sCard* take_requester(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& confirmation) {
  const bool has_reply = confirmation.service == kFdlSrd.number;

  for (const io_sRack& rack : io::racks(agent)) {
    const AccessPoint* access_point = access_point_of(rack);
    if (access_point == nullptr || access_point->Responder) continue;

    for (const io_sCard& card : io::cards(rack)) {
      auto* local = card.Local.get<io_sFDLCardLocal>();
      // An empty `invoke_id` equals no number, so a card without an outstanding request never
      // matches.
      if (local == nullptr || local->invoke_id != confirmation.invoke_id) continue;
      if (has_reply && io::body_of<Transfer>(card).Type != orv_ePbFDLDataTransferTypeEnum_FDLIF_SRD) continue;

      // Without the reset the card would match again when the same identity comes round after 128
      // requests.
      local->invoke_id.reset();
      return &card;
    }
  }
  return nullptr;
}

// The methods.

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) {
  errh_Info("Init of Profibus FDL SAP %s", drivers::path_name(rp->Objid, rp->Name).c_str());
  // This flag is what makes access_point_of return the rack; before Init it gives null, and the
  // cards and events pass the rack over.
  rp->Local.emplace<io_sRackLocal>().fdl = true;
  return IO__SUCCESS;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  const AccessPoint* access_point = access_point_of(*rp);
  if (access_point == nullptr) return IO__SUCCESS;

  auto& local = cp->Local.emplace<io_sFDLCardLocal>();
  // Copied once, so a change of the access point's settings takes effect only with the next Init
  // of the card.
  local.byte_ordering = access_point->ByteOrdering;
  local.float_representation = access_point->FloatRepresentation;

  io::BusLayout layout;
  layout.add(*cp, local.byte_ordering);
  // The areas end where the last channel ends, within the limit, and keep their size from here on.
  local.input_area.resize(std::min(layout.input.end(), kMaxArea));
  local.output_area.resize(std::min(layout.output.end(), kMaxArea));
  // Takes out the channels that reach beyond the capped areas, so that reading and writing the
  // card stay within them.
  io::leave_out_misfits(*cp, {.input = local.input_area.size(), .output = local.output_area.size()});

  errh_Info("Init of Profibus FDL Data transfer '%s'", cp->Name);
  io::body_of<Transfer>(*cp).Status = PB__NORMAL;
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  const auto* local = cp->Local.get<io_sFDLCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  // Keeps store_inputs from changing the input area halfway through the conversion.
  const auto no_events = hold_events(*ap);
  io_bus_card_read(ctx, rp, cp, local->input_area.data(), nullptr, local->byte_ordering, local->float_representation);
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp) {
  auto* local = cp->Local.get<io_sFDLCardLocal>();
  if (local == nullptr) return IO__SUCCESS;

  const auto& access_point = io::body_of<AccessPoint>(*rp);
  auto& transfer = io::body_of<Transfer>(*cp);
  transfer.Status = access_point.Status;
  // The card follows its access point: while that is not normal, nothing is converted or sent, and
  // `SendReq` stays set until it is.
  if (transfer.Status != PB__NORMAL) return IO__SUCCESS;

  // Needs no lock, because the event thread touches the input area and the identity but not the
  // output area.
  io_bus_card_write(ctx, cp, local->output_area.data(), local->byte_ordering, local->float_representation);

  auto* agent = ap->Local.get<io_sAgentLocal>();
  if (!transfer.SendReq || agent == nullptr) return IO__SUCCESS;

  const std::scoped_lock lock(agent->mutex);
  if (access_point.Responder) {
    fdlif_reply_update_mult_req(*agent, access_point, *cp);
  } else {
    fdlif_sda_sdn_sdr_req(*agent, access_point, *cp);
  }
  // Cleared whether or not sending worked, so setting `SendReq` once gives one attempt.
  transfer.SendReq = 0;
  return IO__SUCCESS;
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent* ap, io_sRack*, io_sCard* cp) {
  // The event thread may be looking at this card's driver data, so it is kept out while the data
  // goes.
  const auto no_events = hold_events(*ap);
  cp->Local.reset();
  std::puts("Method Pb_Module-IoCardClose");
  return IO__SUCCESS;
}

}  // namespace

// DP slaves keep the same type of driver data, so finding some is not enough; the `fdl` flag tells
// the two apart.
AccessPoint* access_point_of(const io_sRack& rack) {
  const auto* local = rack.Local.get<io_sRackLocal>();
  return local != nullptr && local->fdl ? &io::body_of<AccessPoint>(rack) : nullptr;
}

void fdlif_sda_sdn_srd_ind(const io_sAgent& agent, ByteView data) {
  ByteReader reader(data, std::endian::native);
  const auto header = reader.record<T_FDLIF_SDN_SDA_SRD_REQ>();

  for (const io_sRack& rack : io::racks(agent)) {
    const AccessPoint* access_point = access_point_of(rack);
    if (access_point == nullptr || access_point->SAP_Nr != header.ssap) continue;

    // Only the first rack with this access point number counts, and the search ends there even if
    // it has no card.
    if (rack.cardlist != nullptr) store_inputs(*rack.cardlist, reader.rest(), header.length);
    return;
  }
}

void fdlif_sda_sdn_con(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  const io_sCard* card = take_requester(agent, descriptor);
  if (card == nullptr) return;

  const auto error = ByteReader(data, std::endian::native).record<T_FDLIF_ERROR>();
  // The error record counts only if the confirmation is negative; a positive one always gives 0.
  io::body_of<Transfer>(*card).Result = descriptor.result == 0 ? 0 : error.result;
}

void fdlif_srd_con(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  const io_sCard* card = take_requester(agent, descriptor);
  if (card == nullptr) return;

  ByteReader reader(data, std::endian::native);
  const auto header = reader.record<T_FDLIF_SRD_CNF>();
  io::body_of<Transfer>(*card).Result = descriptor.result == 0 ? 0 : header.status;
  // The reply is stored whatever the result was, as far as the header's length and the received
  // bytes allow; a length of 0 leaves the inputs as they are.
  store_inputs(*card, reader.rest(), header.length);
}

}  // namespace orv::profibus

// The rack has no read or write of its own, since its cards do the sending and the event thread
// the receiving.
constinit const orv_sMethodBinding orv_gPb_FDL_SAP_IoMethods[] = {
    {"IoRackInit", orv::profibus::IoRackInit},
    {"IoRackClose", orv::profibus::IoRackClose},
    {},
};

constinit const orv_sMethodBinding orv_gPb_FDL_DataTransfer_IoMethods[] = {
    {"IoCardInit", orv::profibus::IoCardInit},
    {"IoCardRead", orv::profibus::IoCardRead},
    {"IoCardWrite", orv::profibus::IoCardWrite},
    {"IoCardClose", orv::profibus::IoCardClose},
    {},
};
