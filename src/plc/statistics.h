// A scan thread's PlcThread object: the link to it, and the statistics that it shows. Their times go by the monotonic
// clock, so that an operator who sets the date does not show as a scan's time; only the start of the mean scan time's
// stretch is a time of day.
#pragma once

#include "plc/records.h"

/// Links the object `tp->aref` and takes its scan time and priority. Returns its body, or null with the link's status.
orv_sClass_PlcThread* orvb_PlcThread_Init(orv_tStatus* sts, plc_sThread* tp);

/// Starts the statistics afresh, with the histogram's limits set from the scan time.
void orvb_PlcThread_Zero(plc_sThread* tp);

/// Counts the scan that has just ended.
void orvb_PlcThread_Exec(plc_sThread* tp);
