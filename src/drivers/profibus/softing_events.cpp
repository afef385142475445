// The event thread of a Softing master: it steps the master through its modes and collects the slaves' diagnoses.
#include <cstdio>

#include "base/errh.h"
#include "base/text.h"
#include "drivers/profibus/softing_agent.h"
#include "drivers/profibus/softing_requests.h"

namespace orv::profibus {
namespace {

/// The bytes of the master's `Diag` that are in use.
enum DiagByte {
  kIndicationCount = 0,
  kLogDiagnoses = 1,  ///< The user's switch.
  kConfirmationCount = 2,
  kRequestOutstanding = 3,
};

/// A diagnosis has at most 244 bytes on the bus.
constexpr std::size_t kMaxExtendedDiagnosis = 238;

/// What the DP layer reports to one master.
class DpEvents {
 public:
  // One is made for each event and holds only references; whatever must outlast the event is in
  // the agent's driver data or in the master's body.
  explicit DpEvents(const agent_args& args)
      : agent_(*args.ap), local_(*args.local), master_(io::body_of<orv_sClass_Pb_Profiboard>(*args.ap)) {}

  void confirmation(const T_PROFI_SERVICE_DESCR& descriptor, ByteView data);
  void indication(const T_PROFI_SERVICE_DESCR& descriptor, ByteView data);

 private:
  void negative(const char* what, ByteView data);

  void take_next_mode();
  void follow_mode(Mode mode);
  void enter_mode(orv_tStatus sts, const char* text);

  bool dp_get_slave_diag_con(ByteView data);
  bool request_diagnosis();
  void request_next_diagnosis();
  void mark_request(bool outstanding);

  const io_sAgent& agent_;
  io_sAgentLocal& local_;
  orv_sClass_Pb_Profiboard& master_;
};

void DpEvents::confirmation(const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  const bool is_diagnosis = descriptor.service == kDpGetSlaveDiagnosis.number;
  // Comes before the check of the result: a negative answer ends the request too, and if the mark
  // stayed, indication would hold back every later request.
  if (is_diagnosis) mark_request(false);
  if (descriptor.result != 0) return negative("con", data);

  if (descriptor.service == kDpSetMode.number) {
    take_next_mode();
  } else if (is_diagnosis) {
    ++master_.Diag[kConfirmationCount];
    // Each confirmation asks for the next entry, so the requests form a chain that ends when the
    // board reports no more.
    if (dp_get_slave_diag_con(data)) request_next_diagnosis();
  }
}

void DpEvents::indication(const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  if (descriptor.result != 0) return negative("ind", data);

  if (descriptor.service == kDpSetMode.number) {
    follow_mode(ByteReader(data, std::endian::native).record<T_DP_ACT_PARAM_IND>().activate);
  } else if (descriptor.service == kDpGetSlaveDiagnosis.number) {
    ++master_.Diag[kIndicationCount];
    // With a request outstanding, its confirmation will carry on the chain, and a second request
    // is not needed.
    if (!dp_get_slave_diag_con(data) || local_.slave_diag_requested) return;

    // The board serves no other request while it changes mode.
    if (master_.Status == PB__NORMAL) return request_next_diagnosis();
    // take_next_mode makes up for the request when the master reaches OPERATE.
    local_.parallel_service = true;
  }
}

/// The slaves keep their states, and no new mode is asked for.
void DpEvents::negative(const char* what, ByteView data) {
  // From this state take_next_mode reads the next positive mode confirmation as STOPPED, so the
  // climb starts from the bottom.
  master_.Status = PB__NOTINIT;
  errh_Error("Profibus DP Master %s - %x neg %s rec", agent_.Name, ByteReader(data, std::endian::native).u16(), what);
}

/// A confirmation does not name its mode: it is the one that was asked for in the present state.
void DpEvents::take_next_mode() {
  // Each step records the mode just reached and asks for the next: PB__NOTINIT to STOPPED, then
  // CLEARED, then OPERATE, where nothing more is asked. The status must therefore be right before
  // a confirmation is handled. In any other status the confirmation changes nothing.
  switch (master_.Status) {
    case PB__NOTINIT:
      master_.Status = PB__STOPPED;
      errh_Info("Profibus DP Master %s to state STOPPED", agent_.Name);
      dp_act_param_loc(kClear);
      break;

    case PB__STOPPED:
      master_.Status = PB__CLEARED;
      errh_Info("Profibus DP Master %s to state CLEARED", agent_.Name);
      dp_act_param_loc(kOperate);
      break;

    case PB__CLEARED:
      master_.Status = PB__NORMAL;
      errh_Info("Profibus DP Master %s to state OPERATE", agent_.Name);
      // The postponed request stays due if it cannot be sent, and is tried again the next time the
      // master gets here.
      if (local_.parallel_service && !local_.slave_diag_requested && request_diagnosis()) {
        local_.parallel_service = false;
      }
      break;
  }
}

/// The board has changed mode by itself, and is led back towards OPERATE.
void DpEvents::follow_mode(Mode mode) {
  // Sets the status to the reported mode before asking for the next one, because take_next_mode
  // derives the meaning of the coming confirmation from it. After a STOP the master asks for
  // CLEAR, and that confirmation leads on to OPERATE.
  switch (mode) {
    case kStop:
      enter_mode(PB__STOPPED, "Mode changed to STOP");
      dp_act_param_loc(kClear);
      break;

    case kClear:
      enter_mode(PB__CLEARED, "Mode changed to CLEAR");
      dp_act_param_loc(kOperate);
      break;

    case kOperate: enter_mode(PB__NORMAL, "Mode changed to OPERATE"); break;
    default: break;
  }
}

void DpEvents::enter_mode(orv_tStatus sts, const char* text) {
  master_.Status = sts;
  errh_Info("Profibus DP Master %s - %s", agent_.Name, text);
}

// `extended_size` is the size that the slave's data claims, which can be more than the bytes that
// were kept.
void log_diagnosis(const T_DP_GET_SLAVE_DIAG_CON& header, const T_DP_DIAG_DATA& standard, unsigned extended_size) {
  orv_tString132 text;
  format_text(
      text, "Slave [%3hhu] [0x%04hX]: Status = 0x%02hhX 0x%02hhX 0x%02hhX, Master = %3hhu, Ext = %u, Diags = %hu",
      header.rem_add, std::uint16_t{standard.ident_number}, standard.station_status_1, standard.station_status_2,
      standard.station_status_3, standard.master_add, extended_size, header.diag_entries);
  errh_Info("Profibus DP slave diag - %s", text);
}

/// Takes the diagnosis of a confirmation or an indication. Returns whether the board has more.
bool DpEvents::dp_get_slave_diag_con(ByteView data) {
  ByteReader reader(data, std::endian::native);
  const auto header = reader.record<T_DP_GET_SLAVE_DIAG_CON>();
  const auto standard = reader.record<T_DP_DIAG_DATA>();

  // The length is checked before the subtraction, which would wrap in 16 bits: a length of 4 less
  // the 6 standard bytes would become 65534. A length of 20 gives 14 extended bytes.
  if (reader.ok() && header.diag_data_len >= sizeof standard) {
    const std::uint16_t extended_size = header.diag_data_len - sizeof standard;
    // Bounded by what really came and by the 244 bytes of a diagnosis less the 6 standard ones,
    // whatever length the header claims.
    const ByteView extended = reader.bytes(std::min(reader.remaining(), kMaxExtendedDiagnosis));
    // A diagnosis from a station address that belongs to none of the agent's slaves is not stored,
    // but can still be logged.
    if (Slave* slave = slave_at(agent_, header.rem_add)) store_diagnosis(*slave, standard, extended, extended_size);
    if (master_.Diag[kLogDiagnoses] != 0) log_diagnosis(header, standard, extended_size);
  }

  if (header.diag_entries < 0) errh_Warning("Profibus - diagnostic circular buffer owerflow.");
  // A negative count, which reports the overflow above, also counts as more, so the buffer goes on
  // being emptied.
  return header.diag_entries != 0;
}

// The mark takes the result of sending, so a request that failed does not block the next one.
bool DpEvents::request_diagnosis() {
  mark_request(dp_get_slave_diag());
  return local_.slave_diag_requested;
}

void DpEvents::request_next_diagnosis() {
  if (!request_diagnosis()) errh_Warning("Profibus - Request for diag failed.");
}

// The flag is what the code decides by; the byte in `Diag` repeats it for whoever looks at the
// object.
void DpEvents::mark_request(bool outstanding) {
  local_.slave_diag_requested = outstanding;
  master_.Diag[kRequestOutstanding] = outstanding ? kOn : 0;
}

void handle_dp_event(const agent_args& args, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  if (descriptor.primitive == kConfirmation) DpEvents(args).confirmation(descriptor, data);
  if (descriptor.primitive == kIndication) DpEvents(args).indication(descriptor, data);
}

bool is_among(std::uint8_t service, ByteView services) {
  return std::ranges::find(services, service) != services.end();
}

void handle_fdl_event(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  static constexpr std::uint8_t kTelegrams[] = {kFdlSda.number, kFdlSdn.number, kFdlSrd.number};
  static constexpr std::uint8_t kOfNoInterest[] = {3, 4, 5, 6, 7, 8, 9, 10, 19, 21};

  if (is_among(descriptor.service, kTelegrams)) {
    // Indications of all three services share one record and one path. What remains is taken as a
    // confirmation, and only SRD has a reply to store.
    if (descriptor.primitive == kIndication) return fdlif_sda_sdn_srd_ind(agent, data);
    if (descriptor.service == kFdlSrd.number) return fdlif_srd_con(agent, descriptor, data);
    return fdlif_sda_sdn_con(agent, descriptor, data);
  }
  if (is_among(descriptor.service, kOfNoInterest)) return;

  std::printf("\nnot supported FDLIF service received");
  std::printf("service: %d primitive: %d\n", descriptor.service, descriptor.primitive);
}

const char* bus_event_text(std::uint16_t reason) {
  switch (reason) {
    case 1: return "Duplicate address recognized";
    case 2: return "Phys.layer is malfunctioning";
    case 3: return "Time out on bus detected    ";
    case 4: return "No receiver synchronization ";
    case 5: return "Station out of ring         ";
    case 6: return "New station in ring         ";
    default: return "Unknown reason code received";
  }
}

// A bus event is only logged; it changes neither the master's status nor the slaves'.
void handle_management_event(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  static constexpr std::uint8_t kOfNoInterest[] = {20, 21, kFmbSetConfiguration.number};

  if (descriptor.service == kFmbEvent.number) {
    const auto event = ByteReader(data, std::endian::native).record<T_FMB_FM2_EVENT_IND>();
    return errh_Info("Profibus DP Master %s - %s", agent.Name, bus_event_text(event.reason));
  }
  if (is_among(descriptor.service, kOfNoInterest)) return;

  std::printf("\nnot supported FMB service received");
  std::printf("service: %d primitive: %d\n", descriptor.service, descriptor.primitive);
}

/// Returns false once the bus is disabled.
bool poll_board(const agent_args& args) {
  // Held for the whole event, since handle_event and all it calls rely on it.
  const std::scoped_lock lock(args.local->mutex);
  MasterHead& master = master_of(*args.ap);
  // Any value but 0 ends the thread. `args.local` stays set, so IoAgentRead starts no second
  // thread and stop_events still joins this one.
  if (master.DisableBus != 0) return false;

  Event event{};
  const int result = receive(&event);
  if (result == SoftingBoard::kReceived) {
    handle_event(args, event.descriptor, event.data());
  } else if (result != SoftingBoard::kNothingPending) {
    // Polling goes on after an error, so a later event can still be handled.
    master.Status = PB__NOTINIT;
  }
  return true;
}

}  // namespace

void handle_event(const agent_args& args, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) {
  switch (descriptor.layer) {
    case kDpUser: return handle_dp_event(args, descriptor, data);
    case kFdlUser: return handle_fdl_event(*args.ap, descriptor, data);
    case kManagementUser: return handle_management_event(*args.ap, descriptor, data);
    default:
      std::printf("\nnot supported layer service received");
      std::printf("layer: %d service: %d primitive: %d\n", descriptor.layer, descriptor.service, descriptor.primitive);
  }
}

void* handle_events(void* argument) {
  const auto& args = *static_cast<const agent_args*>(argument);
  while (poll_board(args)) {
    // The pause lies outside poll_board and its lock, which leaves the agent's methods time to
    // take the mutex between two events.
    if (!args.local->stop.pause(kPollInterval)) break;
  }
  return nullptr;
}

}  // namespace orv::profibus
