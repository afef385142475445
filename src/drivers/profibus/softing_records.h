// The services of the Softing board and their records. Numbers are in host order unless they are `BigEndian`.
//
// The parameter sets, which the board passes on to the bus, and the two SET_BUSPARAMETER requests have fixed layouts.
// The widths of the other records' fields are our own choice, as is the padding of the board configuration.
#pragma once

#include "drivers/profibus/master.h"

namespace orv::profibus {

/// Requests go to one layer, and their answers come from another.
enum Layer : std::uint8_t {
  kManagement = 5,
  kManagementUser = 8,
  kDp = 11,
  kDpUser = 12,
  kFdl = 13,
  kFdlUser = 14,
};

enum Primitive : std::uint8_t {
  kRequest = 0,
  kConfirmation = 1,
  kIndication = 2,
};

struct Service {
  Layer layer;
  std::uint8_t number;
};

inline constexpr Service kFmbEvent{kManagement, 19};
inline constexpr Service kFmbSetBusParameter{kManagement, 22};
inline constexpr Service kFmbSetConfiguration{kManagement, 27};

inline constexpr Service kDpInitMaster{kDp, 193};
inline constexpr Service kDpSetMode{kDp, 194};
inline constexpr Service kDpExitMaster{kDp, 196};
inline constexpr Service kDpDownload{kDp, 225};
inline constexpr Service kDpStartSequence{kDp, 227};
inline constexpr Service kDpEndSequence{kDp, 228};
inline constexpr Service kDpGetSlaveDiagnosis{kDp, 229};
inline constexpr Service kDpGetSlaveParameter{kDp, 232};
inline constexpr Service kDpSetBusParameter{kDp, 233};

inline constexpr Service kFdlSda{kFdl, 0};
inline constexpr Service kFdlSdn{kFdl, 1};
inline constexpr Service kFdlSrd{kFdl, 2};
inline constexpr Service kFdlReplyUpdate{kFdl, 4};
inline constexpr Service kFdlActivateSap{kFdl, 7};
inline constexpr Service kFdlActivateResponder{kFdl, 8};

/// The board's "true".
inline constexpr std::uint8_t kOn = 0xFF;

// Board management.

struct T_FMB_SET_CONFIGURATION_REQ {
  std::uint8_t fms_active;
  std::uint8_t dp_active;
  std::uint8_t fdlif_active;
  std::uint8_t sm7_active;
  std::uint16_t fdl_evt_receiver;
  std::uint16_t data_buffer_length;
  struct {
    std::uint8_t max_number_slaves;
    std::uint8_t max_slave_output_len;
    std::uint8_t max_slave_input_len;
    std::uint8_t max_slave_diag_len;
    std::uint16_t max_slave_diag_entries;
    std::uint16_t max_bus_para_len;
    std::uint16_t max_slave_para_len;
  } dp;
  struct {
    std::uint8_t send_req_credits;
    std::uint8_t srd_req_credits;
    std::uint8_t receive_credits;
    std::uint8_t max_no_resp_saps;
  } fdlif;
  std::uint8_t reserved[24];
};
static_assert(sizeof(T_FMB_SET_CONFIGURATION_REQ) == 46);

struct T_FMB_SET_BUSPARAMETER_REQ {
  std::uint8_t loc_add;
  std::uint8_t loc_segm;
  std::uint8_t baud_rate;
  std::uint8_t medium_red;
  std::uint16_t tsl;
  std::uint16_t min_tsdr;
  std::uint16_t max_tsdr;
  std::uint8_t tqui;
  std::uint8_t tset;
  std::uint32_t ttr;
  std::uint8_t g;
  std::uint8_t in_ring_desired;
  std::uint8_t hsa;
  std::uint8_t max_retry_limit;
};
static_assert(sizeof(T_FMB_SET_BUSPARAMETER_REQ) == 20);

struct T_FMB_FM2_EVENT_IND {
  std::uint16_t reason;
};

// The DP master.

struct T_DP_INIT_MASTER_REQ {
  std::uint8_t master_default_address;
  std::uint8_t master_class2;
  std::uint8_t lowest_slave_address;
  std::uint8_t slave_io_address_mode;
  std::uint8_t clear_outputs;
  std::uint8_t auto_remote_services;
  std::uint8_t cyclic_data_transfer;
};

struct T_DP_SET_BUSPARAMETER_REQ {
  std::uint8_t bp_flag;
  std::uint8_t dummy;
  std::uint16_t min_slave_interval;
  std::uint16_t poll_timeout;
  std::uint16_t data_control_time;
  std::uint16_t master_user_data_len;
  char master_class2_name[32];
};
static_assert(sizeof(T_DP_SET_BUSPARAMETER_REQ) == 42);

struct T_DP_ACT_PARAM_REQ {
  std::uint8_t rem_add;
  std::uint8_t area_code;
  Mode activate;
  std::uint8_t dummy;
};

struct T_DP_ACT_PARAM_IND {
  std::uint8_t req_add;
  std::uint8_t area_code;
  Mode activate;
  std::uint8_t dummy;
};

/// Followed by `data_len` bytes of a parameter set.
struct T_DP_DOWNLOAD_REQ {
  std::uint16_t data_len;
  std::uint8_t rem_add;
  std::uint8_t area_code;
  std::uint16_t add_offset;
};

struct T_DP_START_SEQ_REQ {
  std::uint8_t rem_add;
  std::uint8_t area_code;
  std::uint16_t timeout;
};

struct T_DP_END_SEQ_REQ {
  std::uint8_t rem_add;
  std::uint8_t dummy;
};

struct T_DP_GET_SLAVE_PARAM_REQ {
  std::uint8_t identifier;
  std::uint8_t rem_add;
};

/// Followed by a `T_DP_SLAVE_PARAM_SLAVE_INFO`.
struct T_DP_GET_SLAVE_PARAM_CON {
  std::uint16_t status;
  std::uint16_t data_len;
};

struct T_DP_SLAVE_PARAM_SLAVE_INFO {
  std::uint16_t diag_entries;
  std::uint16_t offset_inputs;
  std::uint16_t offset_outputs;
  std::uint8_t number_inputs;
  std::uint8_t number_outputs;
  std::uint8_t sl_flag;
  std::uint8_t slave_type;
};

/// Also the indication. Followed by a `T_DP_DIAG_DATA` and the extended diagnosis, `diag_data_len` bytes together.
struct T_DP_GET_SLAVE_DIAG_CON {
  std::uint16_t status;
  std::uint8_t rem_add;
  std::uint8_t dummy;
  std::int16_t diag_entries;  ///< The diagnoses that still wait in the board; negative if some were lost.
  std::uint16_t diag_data_len;
};

// The parameter sets.

struct T_DP_BUS_PARA_SET {
  BigEndian<std::uint16_t> bus_para_len;
  std::uint8_t fdl_add;
  std::uint8_t baud_rate;
  BigEndian<std::uint16_t> tsl;
  BigEndian<std::uint16_t> min_tsdr;
  BigEndian<std::uint16_t> max_tsdr;
  std::uint8_t tqui;
  std::uint8_t tset;
  BigEndian<std::uint32_t> ttr;
  std::uint8_t g;
  std::uint8_t hsa;
  std::uint8_t max_retry_limit;
  std::uint8_t bp_flag;
  BigEndian<std::uint16_t> min_slave_interval;
  BigEndian<std::uint16_t> poll_timeout;
  BigEndian<std::uint16_t> data_control_time;
  std::uint8_t reserved[6];
  BigEndian<std::uint16_t> master_user_data_len;
  char master_class2_name[32];
};
static_assert(sizeof(T_DP_BUS_PARA_SET) == 66);

/// A slave's set is this, a `T_DP_PRM_DATA`, its user parameters, its configuration block, a `T_DP_AAT_DATA` and a
/// `T_DP_SLAVE_USER_DATA`. Every length counts itself.
struct T_DP_SLAVE_PARA_SET {
  BigEndian<std::uint16_t> slave_para_len;
  std::uint8_t sl_flag;
  std::uint8_t slave_type;
  std::uint8_t reserved[12];
};
static_assert(sizeof(T_DP_SLAVE_PARA_SET) == 16);

struct T_DP_PRM_DATA {
  BigEndian<std::uint16_t> prm_data_len;
  std::uint8_t station_status;
  std::uint8_t wd_fact_1;
  std::uint8_t wd_fact_2;
  std::uint8_t min_tsdr;
  BigEndian<std::uint16_t> ident_number;
  std::uint8_t group_ident;
};
static_assert(sizeof(T_DP_PRM_DATA) == 9);

struct T_DP_AAT_DATA {
  BigEndian<std::uint16_t> aat_data_len;
  std::uint8_t number_inputs;
  std::uint8_t number_outputs;
};

struct T_DP_SLAVE_USER_DATA {
  BigEndian<std::uint16_t> slave_user_data_len;
};

// FDL.

struct T_FDLIF_SAP_ACTIVATE_REQ {
  std::uint8_t sap_nr;
  std::uint8_t max_l_sdu_length_req;
  std::uint8_t max_l_sdu_length_con_ind;
  std::uint8_t access_sap;
  std::uint8_t access_station;
  std::uint8_t sda;
  std::uint8_t sdn;
  std::uint8_t srd;
  std::uint8_t csrd;
  std::uint8_t data_mode;
  std::uint8_t credits;
};

struct T_FDLIF_RSAP_ACTIVATE_REQ {
  std::uint8_t sap_nr;
  std::uint8_t max_l_sdu_length_req;
  std::uint8_t max_l_sdu_length_ind;
  std::uint8_t access_sap;
  std::uint8_t access_station;
  std::uint8_t data_mode;
  std::uint8_t credits;
};

/// Also the indication. Like the next two it is followed by `length` bytes.
struct T_FDLIF_SDN_SDA_SRD_REQ {
  std::uint8_t ssap;  ///< The access point on this board, in both directions.
  std::uint8_t dsap;
  std::uint8_t rem_add;
  std::uint8_t priority;
  std::uint8_t status;
  std::uint8_t length;
};
static_assert(sizeof(T_FDLIF_SDN_SDA_SRD_REQ) == 6);

struct T_FDLIF_RUP_REQ {
  std::uint8_t sap_nr;
  std::uint8_t priority;
  std::uint8_t dummy;
  std::uint8_t length;
};

struct T_FDLIF_SRD_CNF {
  std::uint8_t status;
  std::uint8_t length;
};

struct T_FDLIF_ERROR {
  std::uint8_t result;
  std::uint8_t dummy;
  std::uint16_t add_detail;
};

}  // namespace orv::profibus
