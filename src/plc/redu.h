// Mirroring attributes from an active node to its passive twin. A RedcomPacket object names the hierarchies; their
// attributes with the flag `redutransfer` make a table, which the twins share, and then only values travel.
//
// A context belongs to one thread. Values are read and written without a lock.
#pragma once

#include <vector>

#include "base/bytes.h"
#include "classes/plc.h"
#include "messaging/qcom.h"
#include "plc/redu_format.h"

/// Takes the messages for the twin. Another process of the node serves it.
inline constexpr qcom_sQid redu_cQredcom = orv::messaging::fixed_queue(0x80000004);

namespace orv::plc {

/// Where the twin's messages of a priority arrive; the null identity unless that is 1 to 10.
constexpr qcom_sQid receive_queue(int prio) {
  return prio >= 1 && prio <= 10 ? qcom_sQid{redu_cQredcom.qix + prio, 0} : qcom_cNQid;
}

}  // namespace orv::plc

struct redu_sTable {
  orv_sAttrRef aref;
  int offset;  ///< In the values of a cyclic message.
  int size;
  void* p;  ///< The value. Null if the twin has one and this node's pointer to it is 0.
};

struct redu_sCtx {
  orv_sClass_RedcomPacket* packetp;  ///< Shows the statistics.
  orv_sNode* nodep;
  qcom_sQid send_qid;
  qcom_sQid rcv_qid;
  int prio;
  int msgid_table;
  int msgid_cyclic;
  int current_offset;  ///< The size of all values together.
  int attr_cnt;
  std::vector<redu_sTable> t;
  float msg_time;                    ///< Seconds spent packing or unpacking the last cyclic message.
  int table_sent;                    ///< The twin knows the table.
  int table_created;                 ///< A table has been built on this side.
  orv_tTime table_version;           ///< Zero without a table.
  orv_tStatus queue_status;          ///< Of the last attempt to receive.
  std::vector<std::uint8_t> buffer;  ///< The last message that was made.
};
using redu_tCtx = redu_sCtx*;

// The context and its queues.

/// Makes a context and its receive queue, which replaces any other of that identity. `*ctx` is null after a failure.
orv_tStatus redu_init(redu_tCtx* ctx, orv_sNode* nodep, orv_sClass_RedcomPacket* packetp);
void redu_free(redu_tCtx ctx);

/// Puts a copy of a message to the twin. Returns the message system's status, as do the three that follow.
orv_tStatus redu_send(redu_tCtx ctx, const void* msg, int size, unsigned msg_id);
orv_tStatus redu_send_table_request(redu_tCtx ctx);
orv_tStatus redu_send_table_version_request(redu_tCtx ctx);
orv_tStatus redu_send_table_version(redu_tCtx ctx);

/// Waits `timeout` milliseconds for a message, which the caller releases with `qcom_Free`. When none comes the status
/// is `QCOM__TMO`, or `QCOM__QEMPTY` without a wait.
orv_tStatus redu_receive(redu_tCtx ctx, unsigned timeout, int* size, void** msg);

// The table. Making or receiving one takes the database lock, and a failure leaves the old one as it was.

/// Builds the table from the packet's hierarchies, with the node's load version: `REDU__TABLECREATED`.
orv_tStatus redu_create_table(redu_tCtx ctx);

/// Adopts the table of a message: `REDU__TABLERECEIVED`. `GDH__SIZE` if the message is cut short, or an element does
/// not fit its object or lands on a pointer or an embedded object there, a lookup's status if there is no such object,
/// `GDH__OBJTYPE` if an element's attribute is another class's here than on the twin, `GDH__RTDBNULL` if a pointer of
/// this node that an element goes through leads out of the database, and 0 for a malformed version.
orv_tStatus redu_receive_table(redu_tCtx ctx, orv::ByteView msg);

void redu_free_table(redu_tCtx ctx);

/// Prints each entry's offset, size and name.
void redu_print_table(redu_tCtx ctx);

// Messages. One that is made lies in the context, and lasts until the next is.

/// Makes the table's message, and does not send it: `REDU__TABLESENT`.
orv_tStatus redu_send_table(redu_tCtx ctx, orv::ByteView* msg);

/// Makes a cyclic message of the current values.
orv_tStatus redu_create_message(redu_tCtx ctx, orv::ByteView* msg);

/// Writes the values of a cyclic message, or nothing: with 0 if it is of another table, `GDH__SIZE` if it is too short.
orv_tStatus redu_unpack_message(redu_tCtx ctx, orv::ByteView msg);

// The node's role.

/// Sets `*state` to Init if the node is listed in its redundancy file in `$orvp_load`; else `REDU__LOCALNODE`, or
/// `REDU__REDCOMFILE` without such a file.
orv_tStatus redu_get_initial_state(const char* nodename, int busid, int* state);

/// Asks for a role through the node's RedcomConfig object.
orv_tStatus redu_set_state(orv_eRedundancyState state);

// For an application that mirrors data of its own.

orv_tStatus redu_appl_init(redu_tCtx* ctx, orv_sClass_RedcomPacket* packetp);

/// Sends the `size` bytes at `msg`, after filling in the `redu_sMsgHeader` with which they begin. The header's size is
/// that of the whole here. `GDH__SIZE` if there is no room for it.
orv_tStatus redu_appl_send(redu_tCtx ctx, void* msg, int size, orv_tTime version, unsigned msg_id);

/// As `redu_receive`, but any failure takes all of `timeout`.
orv_tStatus redu_appl_receive(redu_tCtx ctx, unsigned timeout, void** msg, int* size);
