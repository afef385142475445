// Giving every signal of the node its cell in the shared areas, and connecting signals and channels.
// The node's init process runs this once the area objects exist, and never while a PLC process runs.
#pragma once

#include "classes/plc.h"

/// Places and connects the signals of all kinds and leaves their counts in the IOHandler object, which it creates if
/// need be. A wrongly configured signal is logged and the work goes on; a database failure ends it, and so does an area
/// that is too small (`GDH__SIZE`).
orv_tStatus io_init_signals();

/// Creates the IOHandler object if there is none, and raises cycle times that are too short.
orv_tStatus io_init_iohandler_object();

/// The body and, unless `roid` is null, the identity of the node's IOHandler object.
orv_tStatus io_get_iohandler_object(orv_sClass_IOHandler** o, orv_tOid* roid);

// The work of `io_init_signals` for one kind.
orv_tStatus io_init_di_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_do_signals(orv_sClass_IOHandler* io_op);  ///< The Do signals, then the Po signals.
orv_tStatus io_init_ai_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_ao_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_co_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_dv_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_av_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_ii_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_io_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_iv_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_atv_signals(orv_sClass_IOHandler* io_op);  ///< Element 0 is kept for the system time.
orv_tStatus io_init_dtv_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_sv_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_bi_signals(orv_sClass_IOHandler* io_op);
orv_tStatus io_init_bo_signals(orv_sClass_IOHandler* io_op);

/// Makes a symbolic `*chan` (see `orv_cIoConnectVolume`) of signal `*sig` a real reference (`IO__REPLACED`) and leaves
/// any other (`IO__SUCCESS`). Fails with `IO__NOTCONNECTED`, `IO__CONNECTEDCLASS` or a lookup's status.
orv_tStatus io_replace_symbol(orv_sAttrRef* chan, const orv_sAttrRef* sig);

/// Points the IoStatus of the component around a signal at the Status of the I/O object that its IoConnect names.
/// Returns 1 if it points there now, else 0.
int io_connect_status(const orv_sAttrRef* sig_aref, const orv_sAttrRef* chan_aref);
