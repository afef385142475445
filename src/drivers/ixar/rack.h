// The record of a rack of either kind, and the requests and replies that the cards of a remote rack share in it.
// Only the thread that owns the I/O context touches it.
#pragma once

#include <span>

#include "base/bytes.h"
#include "drivers/ixar/classes.h"
#include "drivers/ixar/qbus.h"
#include "drivers/socket.h"
#include "io/io.h"

namespace orv::ixar {

/// What the methods of the local rack and of the cards return when all is well.
inline constexpr orv_tStatus kDone = 1;

inline constexpr int kMaxItems = 350;

enum rnk_eService : orv_tUInt16 { rnk_eService_Read = 1, rnk_eService_Write = 2 };

struct rnk_item {
  orv_tUInt16 address;  ///< In a write reply, bit 15 says whether the register was written.
  orv_tUInt16 data;
};

/// A datagram to or from a remote rack, as it travels.
struct rnk_buf {
  rnk_eService service;
  orv_tUInt16 length;  ///< In bytes, these four included. In a stored reply: what has arrived, whatever the rack said.
  rnk_item item[kMaxItems];
};
static_assert(sizeof(rnk_buf) == 1404 && offsetof(rnk_buf, item) == 4 && std::endian::native == std::endian::little);

struct io_sRackLocal {
  const char* name = "";
  orv_sClass_Ixar_RemoteRack* remote = nullptr;  ///< The body of a remote rack; null for a local one.

  QbusDescriptor Qbus_fp;

  drivers::Socket s;
  drivers::Endpoint my_addr;
  drivers::Endpoint rem_addr;
  rnk_buf read_area{};  ///< The last read reply.
  rnk_buf write_area{};
  rnk_buf read_req{};  ///< The read request that the cards are putting together.
  rnk_buf write_req{};
  int next_read_req_item = 0;
  int next_write_req_item = 0;
  bool write_loss_logged = false;
};

/// Whether `event` asks racks and cards to keep up their traffic, as opposed to telling of an emergency break.
inline bool is_swap_traffic(io_eEvent event) {
  return event == io_eEvent_IoCommSwapInit || event == io_eEvent_IoCommSwap;
}

/// Asks for a register in the next read request, unless that is full.
void rnketh_set_read_req(io_sRackLocal* r, orv_tUInt16 address);

/// Puts a value into the next write request, unless that is full. The first value that a rack loses so is logged.
void rnketh_set_write_req(io_sRackLocal* r, orv_tUInt16 address, orv_tUInt16 data);

/// The register's value in the last read reply, with `*sts` 1; or 0, with `*sts` -1.
orv_tUInt16 rnketh_get_data(const io_sRackLocal* r, orv_tUInt16 address, int* sts);

/// What the last write reply says of the register: 1 written, -1 refused, 0 nothing. As the result travels in bit 15 of
/// the address, it says nothing of any address below 0x8000.
void rnketh_get_write_status(const io_sRackLocal* r, orv_tUInt16 address, int* sts);

// These two end a request: they return its datagram, valid until an item is appended, and forget the last reply.
ByteView finish_read_request(io_sRackLocal& rack);
ByteView finish_write_request(io_sRackLocal& rack);

/// Makes the whole items of `datagram` the last reply of its service. Anything but a reply changes nothing.
void take_reply(io_sRackLocal& rack, ByteView datagram);

}  // namespace orv::ixar
