// The requests of the service channel. Each call replaces the content of `req` by one request; none sends it.
#pragma once

#include "drivers/profinet/device_data.h"

namespace orv::profinet {

/// False if the download exceeds the buffer's 8074 bytes of data. Either way `dev_data` becomes what is sent: its
/// modules lose their subslots from 0x8000 on, and a `reduction_ratio` of 0 becomes 1.
[[nodiscard]] bool pack_download_req(T_PNAK_SERVICE_REQ_RES* req, GsdmlDeviceData* dev_data, unsigned short device_ref);

/// A `Length` beyond `Data` counts as all of it.
void pack_write_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short device_ref, const orv_sClass_PnWriteReq* wr_req);

void pack_get_device_state_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short device_ref);
void pack_get_alarm_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short alarm_ref, unsigned short device_ref);
void pack_alarm_ack_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short alarm_ref, unsigned short prio,
                        unsigned short device_ref);

/// Tells the stack what the controller's own station is.
void pack_set_identification_req(T_PNAK_SERVICE_REQ_RES* req);

// For tools: listing the stations on the network, and giving one its name or its address.
void pack_get_los_req(T_PNAK_SERVICE_REQ_RES* req);
void pack_set_device_name_req(T_PNAK_SERVICE_REQ_RES* req, const PnDeviceInfo* dev_info);
void pack_set_ip_settings_req(T_PNAK_SERVICE_REQ_RES* req, const PnDeviceInfo* dev_info);

}  // namespace orv::profinet
