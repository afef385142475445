// What a Hilscher board tells in each scan about itself and its slaves, and what its error codes mean.
#include "base/errh.h"
#include "drivers/profibus/hilscher_agent.h"

namespace orv::profibus {
namespace {

constexpr int kOk = HilscherBoard::kOk;
// The calls made in each scan pass a zero timeout, so that a silent board does not hold up the
// scan.
constexpr HilscherBoard::Timeout kAtOnce{0};

/// The address by which an error is the master's own.
constexpr std::uint8_t kTheMaster = 255;

/// The error of a download to a board that runs a configuration of its own.
constexpr std::uint8_t kNotOffline = 19;

// The same code means different things in different tables: 52 is "fdl task not found" from the
// master but "area_code unknown" in the answer to a download. A code must be looked up in the
// table of its own source.
struct Meaning {
  std::uint8_t code;
  const char* text;
};

constexpr Meaning kMasterErrors[] = {
    {50, "usr task not found"},
    {51, "no global entry in data base"},
    {52, "fdl task not found"},
    {53, "plc task not found"},
    {54, "no bus parameters"},
    {55, "bus parameters faulty"},
    {56, "no slave data sets"},
    {57, "slave data set faulty"},
    {58, "double station addr detected"},
    {59, "maximum output offset reached"},
    {60, "maximum input offset reached"},
    {61, "overlap in output area"},
    {62, "overlap in input area"},
    {63, "warmstart with unknown mode"},
    {64, "extended ram exceeded"},
    {65, "slave data set faulty"},
    {220, "user watchdog failure"},
    {221, "mode0 no acknowledge"},
    {222, "auto clear activated"},
    {223, "fatal error occurred"},
    {224, "unknown event detected"},
    {225, "no segments to communicate"},
};

constexpr Meaning kDiagnosisErrors[] = {
    {17, "no response of the station"},
    {18, "master not into the logical network in token ring"},
    {161, "Remote Address in request service out of range"},
};

constexpr Meaning kDownloadErrors[] = {
    {kNotOffline,
     "master not in offline configuration mode. Delete the data base within the DEVICE, else the DEVICE is not able to "
     "execute the download of the dataset file"},
    {21,
     "parameter fault in request. Please check the downloaded parameter in your request message. The Siemens master "
     "chip has denied the bus parameter data set."},
    {48, "timeout. If Start and End_Seq messaging is used a message timeout occurred during the sequenced download."},
    {52, "area_code unknown. Please check the area code of the message in its limits."},
    {53, "overstep of the maximum buffer length of 1000 bytes per dataset file."},
    {55, "faulty parameter detected. The configured data_control time is set to zero. This is not allowed."},
    {57,
     "sequence error. End_seq was called without Start_seq or the area_code is different in the download message in "
     "comparison to the Start_seq area_code"},
    {59, "data incomplete or faulty. The check routine for the downloaded parameter file detected inconsistencies"},
};

// Null for a code that the table lacks; the callers then log nothing. The search is linear, so the
// rows need no order.
const char* text_for(std::uint8_t code, std::span<const Meaning> meanings) {
  const auto found = std::ranges::find(meanings, code, &Meaning::code);
  return found != meanings.end() ? found->text : nullptr;
}

void flashing_disabled_warning(const io_sAgent& agent) {
  errh_Error("Profibus DP Master %s - DDLM Download: this board", agent.Name);
  errh_Error("appears to be set for offline configuration.  To make");
  errh_Error("the board usable in Orvanta, delete the configuration");
  errh_Error("database from the board's flash.  This can be done");
  errh_Error("with the tool dpmflush, alternatively the profibus");
  errh_Error("agent may be recompiled with flashing support.");
}

/// A board that does not answer counts as offline.
DPM_DIAGNOSTICS task_state(Cif cif) {
  DPM_DIAGNOSTICS state{};
  const int result =
      hilscher_board->DevGetTaskState(cif.local.dev_number, HilscherBoard::kProtocolTask, writable_bytes_of(state));
  // A failed call may have left `state` half written, so a fresh one is returned. Its zeros also
  // keep the later steps quiet: error address 0 is not `kTheMaster`, and with no station bit set
  // no diagnosis is requested.
  return result == kOk ? state : DPM_DIAGNOSTICS{};
}

// The exchange stores the new status and yields the old one in one step, so a mode is logged when
// it is entered and not again in each scan that it lasts.
void enter_mode(Cif cif, orv_tStatus sts, const char* name) {
  if (std::exchange(cif.master().Status, sts) == sts) return;
  errh_Info("Profibus DP Master %s - Mode changed to %s", cif.agent.Name, name);
}

// Only OPERATE gives `PB__NORMAL`, which `takes_inputs` and `takes_outputs` demand of the master.
// An unknown mode leaves the last status in place.
void follow_mode(Cif cif, Mode mode) {
  switch (mode) {
    case kOffline: return enter_mode(cif, PB__NOTINIT, "OFFLINE");
    case kStop: return enter_mode(cif, PB__STOPPED, "STOP");
    case kClear: return enter_mode(cif, PB__CLEARED, "CLEAR");
    case kOperate: return enter_mode(cif, PB__NORMAL, "OPERATE");
    default: errh_Info("Profibus DP Master %s - Unknown mode", cif.agent.Name);
  }
}

void dpm_print_diag(const io_sAgent& agent, const DPM_DIAGNOSTICS& state) {
  // An error with any other address belongs to a station and is not looked up in the master's
  // table.
  if (state.tError.bErr_Rem_Adr != kTheMaster) return;

  const char* text = text_for(state.tError.bErr_Event, kMasterErrors);
  if (text != nullptr) errh_Error("Profibus DP Master %s - %s", agent.Name, text);
}

// Only sends the request. The answer is picked up by `dpm_update_slave_diag`, in this scan or a
// later one.
int dpm_req_slave_diag(Cif cif, std::uint8_t address) {
  constexpr std::uint8_t kByteString = 10;
  constexpr std::uint8_t kRead = 1;
  const RCS_MESSAGETELEGRAM_10 telegram{.device_adr = address, .data_type = kByteString, .function = kRead};
  // `new_request` supplies the message header, so only what lies between the header and `d` is
  // passed: bytes 8 to 15 of the telegram, from `device_adr` to `function`.
  const ByteView fields = bytes_of(telegram).first(offsetof(RCS_MESSAGETELEGRAM_10, d)).subspan(sizeof telegram.header);

  const RCS_MESSAGE request = cif.new_request(kMasterTask, kSlaveDiagnosis, fields);
  return cif.logged(hilscher_board->DevPutMessage(cif.local.dev_number, request, kAtOnce),
                    "Profibus DP Master %s - DDLM_Slave_Diag - DevPutMessage() returned %d");
}

void request_diagnoses(Cif cif, const DPM_DIAGNOSTICS& state) {
  for (unsigned address = 0; address < StationBits::kStations; ++address) {
    // Station 10, for example, is bit 2 of byte 1 in the set.
    if (state.abSl_diag.has(address)) dpm_req_slave_diag(cif, address);
  }

  // A slave that has come back need not have anything new to say, and would stay marked as missing.
  for (const io_sRack& rack : io::racks(cif.agent)) {
    const Slave* slave = dp_slave_of(rack);
    // The mark stays until `store_diagnosis` overwrites the status bytes, so a returned slave is
    // asked again in each scan until its answer has been stored.
    const bool was_missing = slave != nullptr && (slave->StationStatus1 & orv_mPbStationStatus1Mask_NonExistent) != 0;
    if (was_missing && state.abSl_state.has(slave->SlaveAddress)) dpm_req_slave_diag(cif, slave->SlaveAddress);
  }
}

// Empties the board's queue. It ends when `DevGetMessage` has nothing more to give, or early at a
// diagnosis from an unknown slave; what is still queued then waits for the next scan.
void dpm_update_slave_diag(Cif cif) {
  for (;;) {
    RCS_MESSAGE message{};
    if (hilscher_board->DevGetMessage(cif.local.dev_number, &message, kAtOnce) != kOk) return;
    if (!take_diagnosis(cif.agent, message)) return;
  }
}

}  // namespace

// One snapshot of the state serves the first three steps, so they agree with each other. Requests
// go out before the queue is read, which lets a quick answer be stored in the same scan.
void supervise_bus(Cif cif) {
  const DPM_DIAGNOSTICS state = task_state(cif);
  follow_mode(cif, state.bDPM_state);
  dpm_print_diag(cif.agent, state);
  request_diagnoses(cif, state);
  dpm_update_slave_diag(cif);
}

// False only for a diagnosis whose station has no slave under this agent. Messages of another kind
// are dropped, and answers with an error code are logged; both return true, so the caller goes on
// reading.
bool take_diagnosis(const io_sAgent& agent, const RCS_MESSAGE& message) {
  if (!message.answers(kMasterTask, kSlaveDiagnosis)) return true;
  if (message.f != 0) {
    dpm_ddlm_answer_msg_print_error(agent, message);
    return true;
  }

  // The cast needs both types to have the same size, 288 bytes, which the records header asserts.
  const auto telegram = std::bit_cast<RCS_MESSAGETELEGRAM_10>(message);
  Slave* slave = slave_at(agent, telegram.device_adr);
  if (slave == nullptr) {
    errh_Info("Profibus DP Master %s - Received diagnostic message from unknown slave %d", agent.Name,
              telegram.device_adr);
    return false;
  }

  // `data_cnt` is a single byte, at most 255, and `d` has 272, so the count cannot reach beyond
  // the telegram.
  ByteReader diagnosis(ByteView(telegram.d).first(telegram.data_cnt), std::endian::big);
  const auto standard = diagnosis.record<T_DP_DIAG_DATA>();
  // If the standard part could not be read, the slave keeps its former diagnosis and status.
  // Otherwise whatever follows that part is the extended diagnosis.
  if (diagnosis.ok()) store_diagnosis(*slave, standard, diagnosis.rest(), diagnosis.remaining());
  return true;
}

// The command in `answer.a` selects the table, and an answer to any other command logs nothing.
// `answer.f` is expected to be nonzero, as both callers test it first.
void dpm_ddlm_answer_msg_print_error(const io_sAgent& agent, const RCS_MESSAGE& answer) {
  if (answer.a == kSlaveDiagnosis) {
    const int station = std::bit_cast<RCS_MESSAGETELEGRAM_10>(answer).device_adr;
    const char* text = text_for(answer.f, kDiagnosisErrors);
    if (text != nullptr)
      errh_Info("Profibus DP Master %s - Station %d - DDLM Slave Diag: %s", agent.Name, station, text);
  } else if (answer.a == kDownload) {
    const char* text = text_for(answer.f, kDownloadErrors);
    if (text != nullptr) errh_Info("Profibus DP Master %s - DDLM Download: %s", agent.Name, text);
    // This code gets its line from the table and then the longer advice, since the operator has to
    // clear the board before a download can succeed.
    if (answer.f == kNotOffline) flashing_disabled_warning(agent);
  }
}

}  // namespace orv::profibus
