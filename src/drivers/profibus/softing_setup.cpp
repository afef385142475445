// The configuration of a Softing board at a cold start: the board, the bus, then each station.
#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "drivers/profibus/softing_agent.h"
#include "drivers/profibus/softing_requests.h"

namespace orv::profibus {
namespace {

using Master = orv_sClass_Pb_Profiboard;
using AccessPoint = orv_sClass_Pb_FDL_SAP;

// With two attempts there is one pause between them, and a failure of both is reported twice.
constexpr int kConfigurationAttempts = 2;
constexpr std::chrono::milliseconds kRetryPause{20};

// Bounds the stack buffer in which a slave's set is built. The fixed parts take 31 bytes, which
// leaves 481 for the user parameters and the configuration block together.
constexpr std::size_t kMaxParameterSet = 512;

/// The length word and the name of a class 2 master, which this one is not.
constexpr std::uint16_t kMasterUserData = 34;

constexpr std::uint8_t kMaxTelegram = 244;
constexpr std::uint8_t kAnybody = 0xFF;
constexpr std::uint8_t kReceiveCredits = 2;

// Keeps the low eight bits only, so 300 would become 44. Addresses and limits that pass through
// here have to be below 256.
std::uint8_t low_byte(orv_tUInt16 value) { return static_cast<std::uint8_t>(value); }
std::uint8_t on_if(bool condition) { return condition ? kOn : 0; }

// The board and the bus.

bool fmb_set_configuration(const Master& master, const io_sAgentLocal& local) {
  constexpr std::uint8_t kDefaultDiagnosisLength = 60;
  constexpr std::uint16_t kParameterRoom = 1024;
  constexpr std::uint8_t kCredits = 20;
  // A length of 0 means that none was configured, and the default of 60 bytes takes its place
  // below.
  const std::uint8_t diagnosis_length = low_byte(master.MaxSlaveDiagLen);

  // The data buffer length is the 256 bytes that `receive` offers, so the two must change
  // together. The room for diagnoses is four entries per slave, for example 120 for 30 slaves.
  // Fields that are not named here are zero.
  const T_FMB_SET_CONFIGURATION_REQ request{
      .dp_active = on_if(local.dp),
      .fdlif_active = on_if(local.fdl),
      .fdl_evt_receiver = kManagementUser,
      .data_buffer_length = sizeof(Event::buffer),
      .dp = {.max_number_slaves = low_byte(master.MaxNumberSlaves),
             .max_slave_output_len = low_byte(master.MaxSlaveOutputLen),
             .max_slave_input_len = low_byte(master.MaxSlaveInputLen),
             .max_slave_diag_len = diagnosis_length != 0 ? diagnosis_length : kDefaultDiagnosisLength,
             .max_slave_diag_entries = static_cast<std::uint16_t>(master.MaxNumberSlaves * 4),
             .max_bus_para_len = kParameterRoom,
             .max_slave_para_len = kParameterRoom},
      .fdlif = {kCredits, kCredits, kCredits, kCredits},
  };
  return perform(kFmbSetConfiguration, bytes_of(request));
}

bool dp_init_master() {
  // `master_class2` is left out and therefore zero, in keeping with the empty class 2 name in the
  // bus parameters.
  const T_DP_INIT_MASTER_REQ request{
      .lowest_slave_address = 2,
      .slave_io_address_mode = 3,
      .clear_outputs = kOn,
      .auto_remote_services = 0xE0,
      .cyclic_data_transfer = kOn,
  };
  return perform(kDpInitMaster, bytes_of(request));
}

/// This board also runs at 750 kbit/s.
std::uint8_t baud_code_of(const Master& master) { return master.BaudRate == 750 ? 5 : baud_code(master.BaudRate); }

/// Sends the bytes at `offset` of an area's parameter set, and gives the confirmation.
std::optional<Event> download(std::uint8_t area, std::uint16_t offset, ByteView chunk) {
  const T_DP_DOWNLOAD_REQ header{
      .data_len = static_cast<std::uint16_t>(chunk.size()), .area_code = area, .add_offset = offset};

  // The buffer holds the header and one chunk of at most `kMaxDownload` bytes. Callers have to
  // keep to that limit; `download_chunks` cuts longer sets to fit.
  std::uint8_t buffer[sizeof header + kMaxDownload];
  return ask(kDpDownload, ByteWriter(buffer, std::endian::native).bytes(bytes_of(header)).bytes(chunk).written());
}

bool dp_download_bus(const Master& master) {
  // The length word counts the whole record, itself included, which is 66 bytes. Numbers wider
  // than a byte are big-endian here, unlike in the request header that `download` puts in front.
  const T_DP_BUS_PARA_SET set{
      .bus_para_len = sizeof set,
      .baud_rate = baud_code_of(master),
      .tsl = master.Tsl,
      .min_tsdr = master.MinTsdr,
      .max_tsdr = master.MaxTsdr,
      .tqui = master.Tqui,
      .tset = master.Tset,
      .ttr = master.Ttr,
      .g = master.G,
      .hsa = master.Hsa,
      .max_retry_limit = master.MaxRetryLimit,
      .bp_flag = master.BpFlag,
      .min_slave_interval = master.MinSlaveInterval,
      .poll_timeout = master.PollTimeout,
      .data_control_time = master.DataControlTime,
      .master_user_data_len = kMasterUserData,
  };
  // The set goes out as a single chunk at offset 0, so it needs no download sequence around it.
  const std::optional<Event> confirmation = download(kBusParameterArea, 0, bytes_of(set));
  return confirmation && confirmation->is_positive();
}

// Carries the bus timing when FDL takes part. It has no DP fields, so with DP as well
// `dp_set_busparameter` has to supply those afterwards.
bool fmb_set_busparameter(const Master& master) {
  constexpr std::uint8_t kNoSegment = 0xFF;
  const T_FMB_SET_BUSPARAMETER_REQ request{
      .loc_add = low_byte(master.SlaveAddress),
      .loc_segm = kNoSegment,
      .baud_rate = baud_code_of(master),
      .tsl = master.Tsl,
      .min_tsdr = master.MinTsdr,
      .max_tsdr = master.MaxTsdr,
      .tqui = master.Tqui,
      .tset = master.Tset,
      .ttr = master.Ttr,
      .g = master.G,
      .in_ring_desired = kOn,
      .hsa = master.Hsa,
      .max_retry_limit = master.MaxRetryLimit,
  };
  return perform(kFmbSetBusParameter, bytes_of(request));
}

bool dp_set_busparameter(const Master& master) {
  const T_DP_SET_BUSPARAMETER_REQ request{
      .bp_flag = master.BpFlag,
      .min_slave_interval = master.MinSlaveInterval,
      .poll_timeout = master.PollTimeout,
      .data_control_time = master.DataControlTime,
      .master_user_data_len = kMasterUserData,
  };
  // The bus parameters were set just before, so other events may come ahead of the confirmation.
  // `perform` would fail on the first of them.
  return perform_patiently(kDpSetBusParameter, bytes_of(request));
}

// DP slaves.

/// The slave's parameter set, built in `buffer`; empty if its lengths are too great.
ByteView parameter_set(const Slave& slave, ByteSpan buffer) {
  constexpr std::uint8_t kNewParameters = 0x40;
  constexpr std::size_t kFixedParts =
      sizeof(T_DP_SLAVE_PARA_SET) + sizeof(T_DP_PRM_DATA) + sizeof(T_DP_AAT_DATA) + sizeof(T_DP_SLAVE_USER_DATA);

  const std::size_t user_size = slave.PrmUserDataLen;
  const std::size_t config_size = slave.ConfigDataLen;
  // Both lengths come from the configuration and are checked against their arrays before anything
  // is copied, so that no bytes beyond the arrays are read.
  if (user_size > sizeof slave.PrmUserData || config_size > sizeof slave.ConfigData) return {};

  // With 5 bytes of user parameters and 3 of configuration the whole set is 31 + 5 + 3 = 39 bytes
  // long, and the `prm_data_len` below is 9 + 5 = 14.
  const T_DP_SLAVE_PARA_SET header{.slave_para_len = kFixedParts + user_size + config_size,
                                   .sl_flag = kSlaveActive | kNewParameters};
  const T_DP_PRM_DATA parameters{.prm_data_len = sizeof parameters + user_size,
                                 .station_status = kLockAndWatchdog,
                                 .wd_fact_1 = slave.WdFact1,
                                 .wd_fact_2 = slave.WdFact2,
                                 .ident_number = slave.PNOIdent,
                                 .group_ident = slave.GroupIdent};

  // The parts have no fixed offsets after the first two records, so the order of these writes is
  // the layout. The user parameters must follow `parameters` directly, because its length includes
  // them.
  ByteWriter set(buffer, std::endian::big);
  set.bytes(bytes_of(header));
  set.bytes(bytes_of(parameters)).bytes({slave.PrmUserData, user_size});
  // The configuration block is copied as it stands, and no length word is added for it here.
  set.bytes({slave.ConfigData, config_size});
  // This table and the user data after it are empty, so their lengths cover just their own
  // records, 4 and 2 bytes.
  set.bytes(bytes_of(T_DP_AAT_DATA{.aat_data_len = sizeof(T_DP_AAT_DATA)}));
  set.bytes(bytes_of(T_DP_SLAVE_USER_DATA{.slave_user_data_len = sizeof(T_DP_SLAVE_USER_DATA)}));
  return set.ok() ? set.written() : ByteView();
}

bool start_download_seq(std::uint8_t area) {
  return perform(kDpStartSequence, bytes_of(T_DP_START_SEQ_REQ{.area_code = area, .timeout = 400}));
}

bool end_download_seq() { return perform(kDpEndSequence, bytes_of(T_DP_END_SEQ_REQ{})); }

/// A refused chunk is the last to be sent. After one that gets no answer the rest follow, but the set has failed.
bool download_chunks(std::uint8_t area, ByteView set) {
  bool all_confirmed = true;
  // A set of `kMaxDownload` + 10 bytes goes out as a full chunk at offset 0 and one of 10 bytes at
  // offset `kMaxDownload`. The offsets fit the request's 16 bits, since a slave's set has at most
  // 512 bytes.
  for (std::size_t offset = 0; offset < set.size(); offset += kMaxDownload) {
    const ByteView chunk = set.subspan(offset, std::min(kMaxDownload, set.size() - offset));
    const std::optional<Event> confirmation = download(area, offset, chunk);
    if (confirmation && !confirmation->is_positive()) return false;
    // No answer can also mean that the request was not sent, that receiving failed or that another
    // event came first.
    if (!confirmation) all_confirmed = false;
  }
  return all_confirmed;
}

bool download_set(std::uint8_t area, ByteView set) {
  // A set that fits in one chunk is sent without a sequence.
  if (set.size() <= kMaxDownload) return download_chunks(area, set);
  if (!start_download_seq(area)) return false;

  const bool downloaded = download_chunks(area, set);
  // The sequence is ended even if a chunk failed, so that the board is not left inside it. Hence
  // the result is kept in a variable: a direct `&&` would skip this request after a failure.
  const bool ended = end_download_seq();
  return downloaded && ended;
}

bool dp_download_slave(Slave& slave) {
  set_status(slave, PB__NOTINIT);

  std::uint8_t buffer[kMaxParameterSet];
  const ByteView set = parameter_set(slave, buffer);
  // The area code of a slave's set is the slave's address. The test for an empty set is needed
  // because `download_chunks` would send nothing for it and report success.
  const bool downloaded = !set.empty() && download_set(low_byte(slave.SlaveAddress), set);

  // Success gives `PB__NOCONN` and not a normal state, because the slave has its parameters but
  // the master has yet to be taken through its modes.
  set_status(slave, downloaded ? PB__NOCONN : PB__INITFAIL);
  return downloaded;
}

std::optional<T_DP_SLAVE_PARAM_SLAVE_INFO> slave_information(std::uint8_t address) {
  constexpr std::uint8_t kSlaveInformation = 6;
  const T_DP_GET_SLAVE_PARAM_REQ request{.identifier = kSlaveInformation, .rem_add = address};
  const std::optional<Event> confirmation = ask(kDpGetSlaveParameter, bytes_of(request));
  if (!confirmation || !confirmation->is_positive()) return std::nullopt;

  ByteReader reader(confirmation->data(), std::endian::native);
  // The record sits behind the 4 bytes of the confirmation's own header. Together they need 14
  // bytes, and a shorter answer counts as no information.
  reader.skip(sizeof(T_DP_GET_SLAVE_PARAM_CON));
  const auto information = reader.record<T_DP_SLAVE_PARAM_SLAVE_INFO>();
  return reader.ok() ? std::optional(information) : std::nullopt;
}

/// Learns where the board has put the slave in its process image. A slave without a place exchanges no bytes.
bool dp_io_offsets(Slave& slave) {
  const auto information = slave_information(low_byte(slave.SlaveAddress));
  if (!information) {
    // The lengths are cleared so that values from an earlier configuration do not remain. The
    // offsets keep what they had.
    slave.BytesOfInput = slave.BytesOfOutput = 0;
    set_status(slave, PB__INITFAIL);
    return false;
  }

  // `Status` is left alone on this path, so a slave whose download failed keeps `PB__INITFAIL`
  // even if the board can describe it.
  slave.BytesOfInput = information->number_inputs;
  slave.BytesOfOutput = information->number_outputs;
  slave.OffsetInputs = information->offset_inputs;
  slave.OffsetOutputs = information->offset_outputs;
  return true;
}

// FDL access points.

bool fdlif_sap_activate_req(const AccessPoint& access_point) {
  constexpr std::uint8_t kBothRoles = 0x20;
  constexpr std::uint8_t kNotActivated = 0x30;
  // The access point takes part in SDA, SDN and SRD in both roles, with any station and any access
  // point as partner, while cyclic SRD stays off.
  const T_FDLIF_SAP_ACTIVATE_REQ request{
      .sap_nr = low_byte(access_point.SAP_Nr),
      .max_l_sdu_length_req = kMaxTelegram,
      .max_l_sdu_length_con_ind = kMaxTelegram,
      .access_sap = kAnybody,
      .access_station = kAnybody,
      .sda = kBothRoles,
      .sdn = kBothRoles,
      .srd = kBothRoles,
      .csrd = kNotActivated,
      .credits = kReceiveCredits,
  };
  // The bus already has its parameters when access points are activated, so other events may
  // arrive first and are discarded.
  return perform_patiently(kFdlActivateSap, bytes_of(request));
}

// The counterpart for points that have `Responder` set. Its request has no fields for single
// services, but the limits, partners and credits are the same as above.
bool fdlif_rsap_activate_req(const AccessPoint& access_point) {
  const T_FDLIF_RSAP_ACTIVATE_REQ request{
      .sap_nr = low_byte(access_point.SAP_Nr),
      .max_l_sdu_length_req = kMaxTelegram,
      .max_l_sdu_length_ind = kMaxTelegram,
      .access_sap = kAnybody,
      .access_station = kAnybody,
      .credits = kReceiveCredits,
  };
  return perform_patiently(kFdlActivateResponder, bytes_of(request));
}

// The steps of the configuration.

bool select_protocols(const io_sAgent& agent, io_sAgentLocal& local) {
  // The flags are only ever set here, never cleared. One rack of a kind is enough to switch its
  // protocol on, and racks of other classes change nothing. `configure_board` relies on the result
  // for all later steps.
  for (const io_sRack& rack : io::racks(agent)) {
    const orv_tCid root = io::root_class(rack);
    local.dp |= root == orv_eClass_Pb_DP_Slave;
    local.fdl |= root == orv_eClass_Pb_FDL_SAP;
  }

  auto& master = io::body_of<Master>(agent);
  for (int attempt = 1;; ++attempt) {
    master.Status = PB__NOTINIT;
    if (fmb_set_configuration(master, local)) return true;

    // The return value is not used here, because `configure_board` turns the final failure into
    // `IO__ERRINIDEVICE`.
    config_failed(agent, "fmb set configuration", "DP  Master");
    if (attempt == kConfigurationAttempts) return false;
    sleep_for(kRetryPause);
  }
}

orv_tStatus set_bus_parameters(const io_sAgent& agent, const io_sAgentLocal& local) {
  auto& master = io::body_of<Master>(agent);
  // With DP alone, the bus timing and the DP values travel together in one parameter set, so no
  // second request is needed.
  if (local.dp && !local.fdl) return dp_download_bus(master) ? IO__SUCCESS : config_failed(agent, "dp download bus");

  if (local.fdl && !local.dp) {
    if (!fmb_set_busparameter(master)) return config_failed(agent, "fmb set busparam", "FDL Master");
    master.Status = PB__NORMAL;  // Only DP has modes to go through.
    return IO__SUCCESS;
  }

  // With both protocols the bus timing goes first through board management, then the DP values
  // follow in a request of their own. A failure of either ends the configuration.
  if (!fmb_set_busparameter(master)) return config_failed(agent, "fmb set busparam", "Master");
  return dp_set_busparameter(master) ? IO__SUCCESS : config_failed(agent, "dp set busparam");
}

void activate_access_point(const Station& station) {
  errh_Info("Download Profibus FDL SAP config - %s", station.name.c_str());

  auto& point = *static_cast<AccessPoint*>(station.body);
  const bool is_active = point.Responder ? fdlif_rsap_activate_req(point) : fdlif_sap_activate_req(point);
  point.Status = is_active ? PB__NORMAL : PB__INITFAIL;
  if (!is_active) errh_Error("ERROR Init Profibus FDL SAP %s", station.name.c_str());
}

/// A station that fails changes only its own `Status`.
void configure_stations(const io_sAgent& agent) {
  auto& master = io::body_of<Master>(agent);
  const std::vector<Station> stations = stations_of(agent);

  // Starts from zero so that a repeated configuration does not add to the old count. Slaves whose
  // download fails are counted too.
  master.NumberSlaves = 0;
  for (const Station& station : stations) {
    if (Slave* slave = station.dp_slave()) {
      errh_Info("Download Profibus DP Slave config - %s", station.name.c_str());
      if (!dp_download_slave(*slave)) log_slave_failure(station);
      ++master.NumberSlaves;
    } else if (station.root_class == orv_eClass_Pb_FDL_SAP) {
      activate_access_point(station);
    }
  }

  // The places in the process image are settled only when the board has all slaves.
  for (const Station& station : stations) {
    // Every slave is asked, including those whose download failed, so such a slave may be logged a
    // second time.
    Slave* slave = station.dp_slave();
    if (slave != nullptr && !dp_io_offsets(*slave)) log_slave_failure(station);
  }
}

}  // namespace

// The order matters: the protocols decide which requests follow, and the DP master is initialised
// before any set is downloaded to it. A failure of the board or the bus returns at once, whereas
// one of a station does not affect the result.
orv_tStatus configure_board(const io_sAgent& agent, io_sAgentLocal& local) {
  if (!select_protocols(agent, local)) return IO__ERRINIDEVICE;
  if (local.dp && !dp_init_master()) return config_failed(agent, "dp init master");
  if (const orv_tStatus sts = set_bus_parameters(agent, local); failed(sts)) return sts;

  configure_stations(agent);

  // The event thread takes the confirmation, and goes on from there.
  if (local.dp && !dp_act_param_loc(kStop)) return config_failed(agent, "act param loc to STOPPED");
  return IO__SUCCESS;
}

}  // namespace orv::profibus
