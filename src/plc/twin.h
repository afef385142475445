// What a scan thread says to, and hears from, the same thread on its twin node.
//
// A thread that becomes passive asks for the table's version. If that is its own it asks for the table; if not it sends
// its own, which the active side adopts. From then on the active side sends its values after every scan.
#pragma once

#include "plc/records.h"

/// Gives the thread a context for the first RedcomPacket below its object: `PLC__REDUCONFIG` if there is none.
orv_tStatus plc_redu_init(plc_sThread* tp);

/// The passive side: waits `timeout` milliseconds for one message and acts on it. Besides the statuses of
/// `redu_receive`, it fails with those of a table or of values that cannot be taken.
orv_tStatus plc_redu_receive(plc_sThread* tp, unsigned timeout);

/// The active side: acts on one message, if one is waiting. Values are ignored.
orv_tStatus plc_redu_receive_active(plc_sThread* tp);

/// Sends the table, after building it if this side never has.
orv_tStatus plc_redu_send_table(plc_sThread* tp);

/// Sends the values, after the table if the twin does not have that.
orv_tStatus plc_redu_send(plc_sThread* tp);
