// The services of the stack's service channel, and the frame that every request has.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "drivers/profinet/pnak.h"

namespace orv::profinet {

/// The part of the stack that a service belongs to.
enum Instance : PN_U8 {
  kControllerInstance = 0,
  kDeviceInstance = 1,
  kStationInstance = 3,
};

/// The services of the first two instances, which share one range of codes.
enum Service : PN_U8 {
  kGetDeviceState = 0,
  kWriteRecord = 2,
  kUnusedService = 3,  ///< Never asked for, but no complaint if it is confirmed.
  kWriteRecordAlternate = 5,
  kGetAlarm = 0x10,
  kAcknowledgeAlarm = 0x11,
  kDownload = 0x30,
  kSetIdentification = 0x31,
  kDownloadAlternate = 0x38,
};

enum StationService : PN_U8 {
  kListStations = 0,
  kSetStationName = 1,
  kSetIpSettings = 2,
};

/// Of the data blocks that have a version of their own.
inline constexpr PN_U16 kBlockVersion = 0x0100;

/// Clears a request buffer and writes one service into it: first its data block, then `finish`.
class RequestWriter : public ByteWriter {
 public:
  RequestWriter(T_PNAK_SERVICE_REQ_RES* req, PN_U16 device_ref, Instance instance, PN_U8 service);

  /// A field of `size` bytes: as much of `value` as fits, and zeros behind it.
  void padded(ByteView value, std::size_t size);
  void padded(std::string_view value, std::size_t size);

  /// Describes what was written. False, and the buffer holds no service, if that did not fit.
  bool finish();

 private:
  T_PNAK_SERVICE_REQ_RES& req_;
  T_PNAK_SERVICE_DESCRIPTION description_;
};

}  // namespace orv::profinet
