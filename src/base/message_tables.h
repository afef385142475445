// The constant tables that give each status code its name and text.
#pragma once

#include "base/types.h"

struct msg_sMsg {
  const char* MsgName;  ///< Without the facility's prefix.
  const char* MsgTxt;   ///< May hold conversions, which `errh_CErrLog` fills in.
};

struct msg_sFacility {
  orv_tInt32 FacNum;
  const char* FacName;
  const char* Prefix;
  orv_tInt32 NofMsg;
  const msg_sMsg* Msg;  ///< Message n is element n - 1.
};

/// The facilities of one library.
struct msg_sHead {
  orv_tInt32 NofFacility;
  const msg_sFacility* const* Facility;
};

extern const msg_sHead rtMsgHead;  ///< The runtime's facilities.
extern const msg_sHead coMsgHead;  ///< The base library's.
