// The parameter sets of a Hilscher board's slaves and bus, and their download.
#include "base/errh.h"
#include "drivers/module_layout.h"
#include "drivers/profibus/hilscher_agent.h"

namespace orv::profibus {
namespace {

constexpr int kOk = HilscherBoard::kOk;
// Sending and waiting for the answer each get this time in full, so one download can block for
// about 10 seconds.
constexpr HilscherBoard::Timeout kDownloadTimeout{5000};

// Returns `kOk`, the driver's error code if the exchange failed, or the board's own code from `f`.
// Callers can therefore only compare the result with `kOk`; the number alone does not tell who
// reported it.
int dpm_ddlm_download(Cif cif, std::uint8_t area, ByteView parameters) {
  // Room for the request head and the largest set. `parameters` must not be longer than
  // `kMaxDownload`, which holds for a slave's set because it is built in a buffer of that size.
  std::uint8_t buffer[sizeof(DDLM_DOWNLOAD_REQUEST) + kMaxDownload];
  ByteWriter data(buffer, std::endian::little);
  data.bytes(bytes_of(DDLM_DOWNLOAD_REQUEST{.bArea_Code = area})).bytes(parameters);

  const RCS_MESSAGE request = cif.new_request(kMasterTask, kDownload, data.written());
  int result = cif.logged(hilscher_board->DevPutMessage(cif.local.dev_number, request, kDownloadTimeout),
                          "Profibus DP Master %s - DDLM_Download - DevPutMessage() returned %d");
  if (result != kOk) return result;

  RCS_MESSAGE answer;
  result = cif.logged(cif.await_answer(request, kDownloadTimeout, &answer),
                      "Profibus DP Master %s - DDLM_Download - DevGetMessage() returned %d");
  if (result != kOk) return result;

  if (answer.f != 0) dpm_ddlm_answer_msg_print_error(cif.agent, answer);
  return answer.f;
}

/// A card's channels laid out by themselves. Only a `Pb_Module` counts: single-type modules get no room on this board.
drivers::ModuleLayout layout_of(const io_sCard& card) {
  drivers::ModuleLayout layout;
  if (io::root_class(card) != orv_eClass_Pb_Module) return layout;

  for (io_sChannel& entry : io::channels(card)) {
    // Diagnostic channels take no room in the images. The layout is worked out once for inputs and
    // again for outputs, so marking a channel must bear repetition.
    if (!mark_if_diagnostic(card, entry)) layout.make_room(entry);
  }
  return layout;
}

orv_tUInt32 module_cnt_inputs(const io_sCard& card) { return layout_of(card).input_size(); }
orv_tUInt32 module_cnt_outputs(const io_sCard& card) { return layout_of(card).output_size(); }

/// Where a slave's modules lie in one of the board's images.
struct Placement {
  std::vector<std::uint16_t> ausEA_Offset;
  orv_tUInt32 size = 0;
};

struct AddressTable {
  Placement inputs;
  Placement outputs;
};

// Cards without data in this direction get no entry. With `start` 10 and cards of 4, 0 and 2
// bytes, the entries are 0x800A and 0x800E and the size is 6.
Placement place_modules(const io_sRack& rack, std::uint16_t start, orv_tUInt32 (*size_of)(const io_sCard&)) {
  constexpr std::uint16_t kCountsBytes = 0x8000;  // And not words.

  Placement placement;
  for (const io_sCard& card : io::cards(rack)) {
    const orv_tUInt32 size = size_of(card);
    // The flag takes the top bit, which leaves 15 bits for the offset.
    if (size > 0) placement.ausEA_Offset.push_back((start + placement.size) | kCountsBytes);
    placement.size += size;
  }
  return placement;
}

/// Places the slave's modules behind those of the slaves before it, without taking that room yet.
AddressTable dpm_set_add_tab(Cif cif, const Slave& slave) {
  // By class, since the racks have no driver data before their own Init.
  for (const io_sRack& rack : io::racks(cif.agent)) {
    if (io::root_class(rack) == orv_eClass_Pb_DP_Slave && io::body_of<Slave>(rack).SlaveAddress == slave.SlaveAddress) {
      // Both starts are the totals so far, the same values that `dpm_download_slave_prm` stores as
      // the slave's offsets.
      return {place_modules(rack, cif.local.input_size, module_cnt_inputs),
              place_modules(rack, cif.local.output_size, module_cnt_outputs)};
    }
  }

  errh_Error("Profibus DP Master %s -  Can't find rack for slave %d", cif.agent.Name, slave.SlaveAddress);
  return {};
}

void write_parameters(ByteWriter& set, const Slave& slave, ByteView user_parameters) {
  // The length counts the 9 bytes of the head too: 5 user bytes give 14.
  const DPM_SL_PRM_PRM_DATA head{.usPrmDataLen = static_cast<std::uint16_t>(sizeof head + user_parameters.size()),
                                 .Station_Status = kLockAndWatchdog,
                                 .bWD_Fact_1 = slave.WdFact1,
                                 .bWD_Fact_2 = slave.WdFact2,
                                 .usIdent_Number = slave.PNOIdent,
                                 .bGroup_Ident = slave.GroupIdent};
  set.bytes(bytes_of(head)).bytes(user_parameters);
}

/// The length word that `block` begins with is replaced by one in the board's byte order.
void write_configuration(ByteWriter& set, ByteView block) {
  // `block.size()` already includes the length word, so nothing is added: a block of 5 bytes is
  // written as length 5 and 3 configuration bytes. A block shorter than the word must not come
  // here; `parameter_set` turns it away.
  const DPM_SL_PRM_CFG_DATA head{.usCfg_Data_Len = static_cast<std::uint16_t>(block.size())};
  set.bytes(bytes_of(head)).bytes(block.subspan(sizeof head));
}

void write_address_table(ByteWriter& set, const AddressTable& table) {
  const std::vector<std::uint16_t>& inputs = table.inputs.ausEA_Offset;
  const std::vector<std::uint16_t>& outputs = table.outputs.ausEA_Offset;
  // Two modules with inputs and one with outputs give 4 + 3 * 2 = 10 bytes. The board tells the
  // two lists apart by the counts alone, so inputs have to be written first.
  const DPM_SL_PRM_ADD_TAB head{
      .usAdd_Tab_Len = static_cast<std::uint16_t>(sizeof head + (inputs.size() + outputs.size()) * sizeof inputs[0]),
      .bInput_Count = static_cast<std::uint8_t>(inputs.size()),
      .bOutput_Count = static_cast<std::uint8_t>(outputs.size())};

  set.bytes(bytes_of(head));
  for (const std::uint16_t offset : inputs) set.u16(offset);
  for (const std::uint16_t offset : outputs) set.u16(offset);
}

/// The slave's parameter set, built in `buffer`; empty if it does not fit there or the slave's areas are too small.
ByteView parameter_set(const Slave& slave, const AddressTable& table, ByteSpan buffer) {
  const std::size_t user_size = slave.PrmUserDataLen;
  const std::size_t config_size = slave.ConfigDataLen;
  // These lengths become the bounds of the spans below, so they are checked against the slave's
  // arrays before anything is read.
  if (user_size > sizeof slave.PrmUserData) return {};
  if (config_size > sizeof slave.ConfigData || config_size < sizeof(DPM_SL_PRM_CFG_DATA)) return {};
  if (table.inputs.size > sizeof slave.Inputs || table.outputs.size > sizeof slave.Outputs) return {};

  ByteWriter set(buffer, std::endian::little);
  // The header stands first but holds the length of the whole set, so its place is kept free and
  // filled at the end.
  const ByteSpan head = set.reserve(sizeof(DPM_SL_PRM_HEADER));
  write_parameters(set, slave, {slave.PrmUserData, user_size});
  write_configuration(set, {slave.ConfigData, config_size});
  write_address_table(set, table);
  // There is no user data, and the length counts only itself.
  set.bytes(bytes_of(DPM_SL_PRM_USR_DATA{.usSlave_Usr_Data_Len = sizeof(DPM_SL_PRM_USR_DATA)}));
  // One check after the last part covers all the writes before it.
  if (!set.ok()) return {};

  // With 5 user bytes, a configuration block of 5 and three modules, the length is 16 + 14 + 5 +
  // 10 + 2 = 47.
  const DPM_SL_PRM_HEADER header{.usSlaveParaLen = static_cast<std::uint16_t>(set.size()), .Sl_Flag = kSlaveActive};
  std::ranges::copy(bytes_of(header), head.begin());
  return set.written();
}

}  // namespace

int dpm_download_slave_prm(Cif cif, Slave& slave) {
  // The offsets must be taken before the totals grow below. The sizes start at zero so that a
  // slave whose set is turned down has no data to exchange.
  slave.OffsetInputs = cif.local.input_size;
  slave.OffsetOutputs = cif.local.output_size;
  slave.BytesOfInput = slave.BytesOfOutput = 0;

  const AddressTable table = dpm_set_add_tab(cif, slave);
  std::uint8_t buffer[kMaxDownload];
  const ByteView set = parameter_set(slave, table, buffer);
  // No room has been taken yet, so the next slave starts at the same offsets.
  if (set.empty()) return kUnfit;

  slave.BytesOfInput = table.inputs.size;
  slave.BytesOfOutput = table.outputs.size;
  // Room is taken before the download and stays taken if the board refuses the set. If the first
  // slave has 4 input bytes, the second one's inputs begin at offset 4.
  cif.local.input_size += table.inputs.size;
  cif.local.output_size += table.outputs.size;
  // The slave's address serves as the area code of its set.
  return dpm_ddlm_download(cif, slave.SlaveAddress, set);
}

int dpm_download_master_prm(Cif cif) {
  constexpr std::uint8_t kErrorAction = 0x80;
  const orv_sClass_Pb_Hilscher& master = cif.master();
  // Fields not named here, such as `bFDL_Add` and `bAlarm_Max`, are sent as zero. Any nonzero
  // `BpFlag` becomes 0x80.
  const DPM_BUS_DP set{
      .usBus_Para_Len = sizeof set,
      .bBaudrate = baud_code(master.BaudRate),
      .usTSL = master.Tsl,
      .usMin_TSDR = master.MinTsdr,
      .usMax_TSDR = master.MaxTsdr,
      .bTQUI = master.Tqui,
      .bTSET = master.Tset,
      .ulTTR = master.Ttr,
      .bG = master.G,
      .bHSA = master.Hsa,
      .bMax_Retry_Limit = master.MaxRetryLimit,
      .Bp_Flag = master.BpFlag != 0 ? kErrorAction : std::uint8_t{0},
      .usMin_Slave_Intervall = master.MinSlaveInterval,
      .usPoll_Timeout = master.PollTimeout,
      .usData_Control_Time = master.DataControlTime,
      .bMax_User_Global_Control = 1,
  };

  // The board gets one byte less than the set says it has.
  return dpm_ddlm_download(cif, kBusParameterArea, bytes_of(set).first(sizeof set - 1));
}

}  // namespace orv::profibus
