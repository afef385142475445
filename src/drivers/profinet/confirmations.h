// What each confirmation of the service channel does to the controller's records. For the event thread only.
#pragma once

#include "drivers/profinet/locals.h"

namespace orv::profinet {

/// One service of a confirmation buffer.
struct Confirmation {
  T_PNAK_SERVICE_DESCRIPTION description;
  ByteView data;
};

inline constexpr int kUsed = 0;

/// The confirmation is negative, damaged, or for a device that the agent lacks. Nothing has changed.
inline constexpr int kNotUsed = -1;

// Each gives one of those two, and prints the error block of a negative confirmation. With a null `ap`, the device's
// PnDevice object is left alone.

/// Not used for a device that is laid out already.
int unpack_download_con(const Confirmation& con, io_sAgentLocal* local);
int unpack_get_device_state_con(const Confirmation& con, io_sAgentLocal* local, const io_sAgent* ap);
int unpack_get_alarm_con(const Confirmation& con, io_sAgentLocal* local, const io_sAgent* ap);
int unpack_write_con(const Confirmation& con, io_sAgentLocal* local);
int unpack_get_los_con(const Confirmation& con, io_sAgentLocal* local);

/// For the station services that answer with nothing but their result.
void print_station_error(const Confirmation& con);

}  // namespace orv::profinet
