// The messages and parameter records of the Hilscher CIF board. Numbers are little-endian unless they are `BigEndian`.
#pragma once

#include "drivers/profibus/master.h"

namespace orv::profibus {

static_assert(std::endian::native == std::endian::little);

/// The senders and receivers of messages.
enum Task : std::uint8_t {
  kSystemTask = 0,
  kMasterTask = 3,
  kHost = 16,
};

enum Command : std::uint8_t {
  kDatabaseCommand = 6,
  kSlaveDiagnosis = 66,
  kDownload = 68,
};

struct RCS_MESSAGE {
  std::uint8_t rx;  ///< Receiver.
  std::uint8_t tx;  ///< Sender.
  std::uint8_t ln;  ///< The bytes of `d` in use.
  std::uint8_t nr;  ///< An answer has the number of its request.
  std::uint8_t a;   ///< The command that is answered.
  std::uint8_t f;   ///< 0, or the board's error code.
  std::uint8_t b;   ///< The command.
  std::uint8_t e;
  std::uint8_t d[280];

  bool answers(Task task, Command command) const { return rx == kHost && tx == task && a == command; }
};
static_assert(sizeof(RCS_MESSAGE) == 288);

/// A `RCS_MESSAGE` about a slave's diagnosis.
struct RCS_MESSAGETELEGRAM_10 {
  std::uint8_t header[8];
  std::uint8_t device_adr;
  std::uint8_t data_area;
  std::uint16_t data_adr;
  std::uint8_t data_idx;
  std::uint8_t data_cnt;
  std::uint8_t data_type;
  std::uint8_t function;
  std::uint8_t d[272];
};
static_assert(sizeof(RCS_MESSAGETELEGRAM_10) == sizeof(RCS_MESSAGE));

/// Followed by the parameter bytes.
struct DDLM_DOWNLOAD_REQUEST {
  std::uint8_t bReq_Add;
  std::uint8_t bArea_Code;
  std::uint16_t usAdd_Offset;
};

/// One bit for each station address.
struct StationBits {
  static constexpr unsigned kStations = 128;

  bool has(unsigned address) const { return address < kStations && (bytes[address / 8] >> address % 8 & 1) != 0; }

  std::uint8_t bytes[kStations / 8];
};

/// The state of the master task.
struct DPM_DIAGNOSTICS {
  std::uint8_t bGlobalBits;
  Mode bDPM_state;
  struct {
    std::uint8_t bErr_Rem_Adr;
    std::uint8_t bErr_Event;
  } tError;
  std::uint16_t usBus_Error_Cnt;
  std::uint16_t usTime_Out_Cnt;
  std::uint8_t reserved[8];
  StationBits abSl_cfg;    ///< Has a parameter set.
  StationBits abSl_state;  ///< Exchanges data.
  StationBits abSl_diag;   ///< Has a new diagnosis.
};
static_assert(sizeof(DPM_DIAGNOSTICS) == 64);

/// The place of the flags is our own choice.
struct DriverInformation {
  std::uint8_t host_flags;
  std::uint8_t reserved[63];
};

struct DeviceInformation {
  std::uint8_t dpm_size;
  std::uint8_t type;
  std::uint8_t model;
  char identification[3];

  bool operator==(const DeviceInformation&) const = default;
};

struct [[gnu::packed]] DPM_PLC_PARAMETER {
  std::uint8_t bMode;
  std::uint8_t bCycleTime;
  std::uint8_t bFormat;
  std::uint16_t usWatchDogTime;
  std::uint8_t bRedundancy;
  std::uint8_t bSlStateMethod;
  std::uint8_t bEnableBits;
  std::uint16_t usIdentNumber;
  std::uint8_t reserved[6];
};
static_assert(sizeof(DPM_PLC_PARAMETER) == 16 && offsetof(DPM_PLC_PARAMETER, usIdentNumber) == 8);

struct DPM_BUS_DP {
  std::uint16_t usBus_Para_Len;
  std::uint8_t bFDL_Add;
  std::uint8_t bBaudrate;
  std::uint16_t usTSL;
  std::uint16_t usMin_TSDR;
  std::uint16_t usMax_TSDR;
  std::uint8_t bTQUI;
  std::uint8_t bTSET;
  std::uint32_t ulTTR;
  std::uint8_t bG;
  std::uint8_t bHSA;
  std::uint8_t bMax_Retry_Limit;
  std::uint8_t Bp_Flag;
  std::uint16_t usMin_Slave_Intervall;
  std::uint16_t usPoll_Timeout;
  std::uint16_t usData_Control_Time;
  std::uint8_t bAlarm_Max;
  std::uint8_t bMax_User_Global_Control;
  std::uint8_t abOctet[4];
};
static_assert(sizeof(DPM_BUS_DP) == 32);

// The five parts of a slave's parameter set, in their order. Every length counts itself and what follows the record.

struct DPM_SL_PRM_HEADER {
  std::uint16_t usSlaveParaLen;
  std::uint8_t Sl_Flag;
  std::uint8_t bSlave_Typ;
  std::uint8_t reserved[12];
};
static_assert(sizeof(DPM_SL_PRM_HEADER) == 16);

/// Followed by the user parameters.
struct [[gnu::packed]] DPM_SL_PRM_PRM_DATA {
  std::uint16_t usPrmDataLen;
  std::uint8_t Station_Status;
  std::uint8_t bWD_Fact_1;
  std::uint8_t bWD_Fact_2;
  std::uint8_t bMin_Tsdr;
  BigEndian<std::uint16_t> usIdent_Number;
  std::uint8_t bGroup_Ident;
};
static_assert(sizeof(DPM_SL_PRM_PRM_DATA) == 9);

/// Followed by the configuration bytes.
struct DPM_SL_PRM_CFG_DATA {
  std::uint16_t usCfg_Data_Len;
};

/// Followed by `ausEA_Offset`: a 16-bit place in the board's memory for each module with inputs, then for each with
/// outputs.
struct DPM_SL_PRM_ADD_TAB {
  std::uint16_t usAdd_Tab_Len;
  std::uint8_t bInput_Count;
  std::uint8_t bOutput_Count;
};

struct DPM_SL_PRM_USR_DATA {
  std::uint16_t usSlave_Usr_Data_Len;
};

}  // namespace orv::profibus
