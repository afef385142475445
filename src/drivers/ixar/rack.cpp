/*
 * Gathers the register requests of a remote rack's cards into one datagram per service, and
 * answers their lookups from the last reply. Cards append items; finishing a request stamps its
 * header, restarts its item count and empties the stored reply of that service, which the next
 * matching datagram fills again. Values must therefore be looked up before the next request of the
 * same service is finished.
 */
#include "drivers/ixar/rack.h"

#include <algorithm>
#include <utility>

#include "base/errh.h"

namespace orv::ixar {
namespace {

constexpr std::size_t kHeaderSize = offsetof(rnk_buf, item);
constexpr orv_tUInt16 kWritten = 0x8000;

// Three items give 4 + 3 * 4 = 16 bytes; a full buffer gives 1404, which fits the 16-bit field.
constexpr orv_tUInt16 length_of(std::size_t items) { return kHeaderSize + items * sizeof(rnk_item); }

std::span<const rnk_item> items_of(const rnk_buf& reply) {
  // Zero marks that no reply is stored. Without this test the unsigned subtraction below would
  // wrap round to a huge item count.
  if (reply.length == 0) return {};
  return {reply.item, (reply.length - kHeaderSize) / sizeof(rnk_item)};
}

ByteView finish(rnk_buf& request, rnk_eService service, int items) {
  request.service = service;
  request.length = length_of(items);
  return bytes_of(request).first(request.length);
}

}  // namespace

void rnketh_set_read_req(io_sRackLocal* r, orv_tUInt16 address) {
  // No complaint here: the input pass before the first scan makes every card ask twice.
  if (r->next_read_req_item < kMaxItems) r->read_req.item[r->next_read_req_item++] = {address, 0};
}

void rnketh_set_write_req(io_sRackLocal* r, orv_tUInt16 address, orv_tUInt16 data) {
  if (r->next_write_req_item < kMaxItems) {
    r->write_req.item[r->next_write_req_item++] = {address, data};
  } else if (!std::exchange(r->write_loss_logged, true)) {
    errh_Error("More than %d writes in one request, outputs are lost, IO remote rack %s", kMaxItems, r->name);
  }
}

orv_tUInt16 rnketh_get_data(const io_sRackLocal* r, orv_tUInt16 address, int* sts) {
  // If an address occurs twice in the reply, the first item wins.
  for (const rnk_item& item : items_of(r->read_area)) {
    if (item.address != address) continue;
    *sts = 1;
    return item.data;
  }
  *sts = -1;
  return 0;
}

void rnketh_get_write_status(const io_sRackLocal* r, orv_tUInt16 address, int* sts) {
  for (const rnk_item& item : items_of(r->write_area)) {
    // Bit 15 is set before comparing, so both results match: for address 0x9000, an item with
    // 0x9000 means written and one with 0x1000 means refused.
    if ((item.address | kWritten) != address) continue;
    *sts = (item.address & kWritten) != 0 ? 1 : -1;
    return;
  }
  *sts = 0;
}

ByteView finish_read_request(io_sRackLocal& rack) {
  rack.read_area.length = 0;
  return finish(rack.read_req, rnk_eService_Read, std::exchange(rack.next_read_req_item, 0));
}

ByteView finish_write_request(io_sRackLocal& rack) {
  rack.write_area.length = 0;
  return finish(rack.write_req, rnk_eService_Write, std::exchange(rack.next_write_req_item, 0));
}

void take_reply(io_sRackLocal& rack, ByteView datagram) {
  ByteReader reader(datagram, std::endian::little);
  const auto service = reader.read<rnk_eService>();
  reader.skip(sizeof(rnk_buf::length));
  if (!reader.ok() || (service != rnk_eService_Read && service != rnk_eService_Write)) return;

  // The count comes from the bytes that arrived, as the length field is skipped: a datagram of 15
  // bytes leaves 11 after the header, so two items are taken and three bytes dropped. The upper
  // limit keeps the loop below inside the item array.
  const std::size_t items = std::min<std::size_t>(reader.remaining() / sizeof(rnk_item), kMaxItems);
  rnk_buf& area = service == rnk_eService_Read ? rack.read_area : rack.write_area;
  area.service = service;
  area.length = length_of(items);
  for (rnk_item& item : std::span(area.item, items)) item = reader.record<rnk_item>();
}

}  // namespace orv::ixar
