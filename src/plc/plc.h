// All that a PLC program includes. See docs/writing-a-program.md.
#pragma once

#include "access/gdh.h"
#include "base/cdh.h"
#include "base/errh.h"
#include "classes/signals.h"
#include "plc/binding.h"
#include "plc/records.h"

/// One thread of the program. Both functions run in that thread, and their results are ignored.
struct plc_proctbl {
  orv_tObjid thread;  ///< Its PlcThread object. The core PLC overwrites this with the node's first one.

  /// Called with the type 1, to bind objects; then 2, to bind signals; and last 0, when the I/O has been initialised.
  void* (*init)(int type, plc_sThread* tp);

  /// Called once a scan, with 0, between the copy of the areas and the output pass.
  void* (*exec)(int, plc_sThread* tp);
};

/// Defined by the program: its threads in the order in which they start, and then a null pointer.
extern plc_proctbl* const plc_proctbllist[];
