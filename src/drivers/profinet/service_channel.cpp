/*
 * Takes confirmations from the stack and routes each service in them to its unpacker. A fetch
 * fills the agent's `service_con`, whose bytes are then walked entry by entry: first the instance,
 * then the service code selects the unpacker. An unpacker's result travels back up as an
 * `Outcome`, and the last one present becomes the caller's result. The buffer is shared by
 * successive fetches, so each one overwrites the confirmations before it.
 */
#include "drivers/profinet/service_channel.h"

#include <array>
#include <cstdio>

#include "drivers/profinet/services.h"

namespace orv::profinet {
namespace {

/// What an unpacker gave; nothing for a service that has none.
using Outcome = std::optional<int>;

// The empty outcome leaves the result of earlier services in place.
Outcome unhandled(const Confirmation& con) {
  std::printf("channel %d: unhandled service confirmation [0x%x]\r\n", kChannel, con.description.Service);
  return std::nullopt;
}

Outcome dispatch_device_service(const Confirmation& con, io_sAgentLocal* local, const io_sAgent* ap) {
  switch (con.description.Service) {
    case kGetDeviceState: return unpack_get_device_state_con(con, local, ap);
    case kWriteRecord:
    case kWriteRecordAlternate: return unpack_write_con(con, local);
    case kGetAlarm: return unpack_get_alarm_con(con, local, ap);
    case kDownload:
    case kDownloadAlternate: return unpack_download_con(con, local);
    // Listed so that they do not reach the complaint in `default`. The confirmation of an alarm
    // acknowledgement, for one, ends here.
    case kUnusedService:
    case kAcknowledgeAlarm:
    case kSetIdentification: return std::nullopt;
    default: return unhandled(con);
  }
}

// Station codes overlap the device codes: 2 sets the IP settings here but writes a record there.
// Hence the separate switch.
Outcome dispatch_station_service(const Confirmation& con, io_sAgentLocal* local) {
  switch (con.description.Service) {
    case kListStations: return unpack_get_los_con(con, local);
    case kSetStationName:
    case kSetIpSettings:
    case kSetIdentification: print_station_error(con); return std::nullopt;
    default: return unhandled(con);
  }
}

Outcome dispatch_service(ByteView channel, ServiceEntry entry, io_sAgentLocal* local, const io_sAgent* ap) {
  ByteReader reader(channel, std::endian::native);
  reader.skip(entry.ServiceOffset);
  const auto description = reader.record<T_PNAK_SERVICE_DESCRIPTION>();
  const Confirmation con{description, reader.bytes(description.DataLength)};
  // One check covers the offset, the description and the data length, so no unpacker sees a
  // service that runs past the channel.
  if (!reader.ok()) return kNotUsed;

  switch (description.Instance) {
    case kControllerInstance:
    case kDeviceInstance: return dispatch_device_service(con, local, ap);
    case kStationInstance: return dispatch_station_service(con, local);
    default: return std::nullopt;
  }
}

}  // namespace

int dispatch_service_con(ByteView buffer, io_sAgentLocal* local, const io_sAgent* ap) {
  constexpr std::size_t kMostEntries = std::extent_v<decltype(ServiceBuffer::ServiceEntry)>;

  ByteReader reader(buffer, std::endian::native);
  // The count comes from the buffer; 60 would be taken as 52, the size of the table.
  const std::size_t count = std::min<std::size_t>(reader.u16(), kMostEntries);
  // The whole table is read whatever the count, so that `rest` begins at `ServiceChannel`, byte 2
  // + 52 * 2 = 106, from which the offsets are measured.
  const auto entries = reader.record<std::array<ServiceEntry, kMostEntries>>();
  if (!reader.ok()) return kNotUsed;

  int result = PNAK_NOTIFICATION_RECEIVED;
  for (const ServiceEntry entry : std::span(entries).first(count)) {
    result = dispatch_service(reader.rest(), entry, local, ap).value_or(result);
  }
  return result;
}

int handle_service_con(io_sAgentLocal* local, const io_sAgent* ap) {
  // The event loop takes a nonzero `NumberEntries` as a sign of work done, so a count left from
  // the last fetch must not survive one that brings nothing.
  local->service_con = {};
  const T_PNAK_RESULT fetched = pnak_get_service_con(kChannel, &local->service_con);
  if (fetched != PNAK_NOTIFICATION_RECEIVED) return fetched;

  return dispatch_service_con(bytes_of(local->service_con), local, ap);
}

int wait_service_con(io_sAgentLocal* local, const io_sAgent* ap) {
  // Only confirmations end this wait with success; alarms and device states stay pending for the
  // event loop. Stopping the stack ends it too.
  T_PNAK_WAIT_OBJECT events = kConfirmationEvent;
  const T_PNAK_RESULT waited = pnak_wait_for_multiple_objects(kChannel, &events, kNoTimeLimit);
  return waited == PNAK_OK ? handle_service_con(local, ap) : waited;
}

}  // namespace orv::profinet
