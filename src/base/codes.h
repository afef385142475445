// The layout of a status code, and a constant for each code. The codes are listed in base/messages/.
#pragma once

#include "base/types.h"

namespace orv {

/// The low three bits of a code. The odd ones count as success.
enum class Severity { kWarning = 0, kSuccess = 1, kError = 2, kInfo = 3, kFatal = 4 };

/// The module that defines a code. These numbers belong to the system's other programs and must not be given out: 1,
/// 12, 19, 22, 25, 28, 50, 103, 104, 107 to 109, 180, 190 to 192, 210, 307, 310, 317, 320 to 323.
enum class Facility {
  kOrv = 4,
  kPool = 13,
  kMvol = 14,
  kGdb = 15,
  kSan = 16,
  kQcom = 17,
  kQdb = 18,
  kQue = 20,
  kThread = 23,
  kProc = 24,
  kSim = 26,
  kRedu = 27,
  kCdh = 100,
  kTime = 101,
  kErrno = 102,
  kDcli = 105,
  kTree = 106,
  kGdh = 110,
  kHash = 111,
  kNet = 112,
  kNdc = 113,
  kPlc = 130,
  kIo = 140,
  kPb = 141,
  kMb = 142,
  kIom = 143,
  kCsup = 211,
};

/// The code of message `number`, counted from 1, of `facility`.
constexpr orv_tStatus status_code(Facility facility, int number, Severity severity) {
  constexpr orv_tStatus kFixedBits = 0x08008000;
  return kFixedBits | static_cast<int>(facility) << 16 | number << 3 | static_cast<int>(severity);
}

constexpr Severity severity_of(orv_tStatus sts) { return static_cast<Severity>(sts & 7); }
constexpr orv_tStatus with_severity(orv_tStatus sts, Severity to) { return (sts & ~7) | static_cast<int>(to); }
constexpr char severity_letter(orv_tStatus sts) { return "WSEIF???"[sts & 7]; }
constexpr int message_number_of(orv_tStatus sts) { return (sts >> 3) & 0xFFF; }

/// Negative for a value that is no status code.
constexpr int facility_number_of(orv_tStatus sts) { return ((sts >> 16) & 0xFFF) - 0x800; }

}  // namespace orv

#define ORV_MESSAGE(name, facility, number, severity, text) \
  inline constexpr orv_tStatus name = orv::status_code(orv::Facility::facility, number, orv::Severity::severity);
#include "base/messages/all.def"
#undef ORV_MESSAGE
