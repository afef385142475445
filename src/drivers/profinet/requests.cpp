// Every request but the download.
#include "drivers/profinet/requests.h"

#include "base/text.h"
#include "drivers/profinet/services.h"

namespace orv::profinet {
namespace {

constexpr PN_U8 kRequestPrimitive = 1;

/// Writes an address that is held last byte first.
void put_reversed(ByteWriter& block, ByteView address) {
  // Bytes held as 1, 2, 3, 4 go out as 4, 3, 2, 1.
  std::ranges::reverse_copy(address, block.reserve(address.size()).begin());
}

}  // namespace

// The base writer starts 12 bytes into `ServiceChannel`, which leaves room for the description and
// 8086 - 12 = 8074 bytes for the data block. Numbers in the block are written big-endian.
RequestWriter::RequestWriter(T_PNAK_SERVICE_REQ_RES* req, PN_U16 device_ref, Instance instance, PN_U8 service)
    : ByteWriter(ByteSpan(req->ServiceChannel).subspan(sizeof description_), std::endian::big),
      req_(*req),
      description_{.DeviceRef = device_ref, .Instance = instance, .Service = service, .Primitive = kRequestPrimitive} {
  // Clearing also sets `NumberEntries` and the first `ServiceOffset` to 0; `finish` relies on
  // both. It must come before the first write, as it wipes the data area too.
  req_ = {};
}

// A 27-byte value in a field of 50 is followed by 23 zeros. The minimum keeps `first` within the
// value and the subtraction from wrapping; a longer value is cut without notice.
void RequestWriter::padded(ByteView value, std::size_t size) {
  const std::size_t taken = std::min(value.size(), size);
  bytes(value.first(taken)).zeros(size - taken);
}

// A text that fills its field exactly has no terminating zero.
void RequestWriter::padded(std::string_view value, std::size_t size) {
  padded(ByteView(reinterpret_cast<const std::uint8_t*>(value.data()), value.size()), size);
}

bool RequestWriter::finish() {
  if (!ok()) return false;

  // Counts the data block alone, without the 12 bytes of the description.
  description_.DataLength = size();
  // Copied as it lies in memory, so in host byte order, into the gap that the constructor left at
  // offset 0. The cleared `ServiceOffset` already points there.
  std::ranges::copy(bytes_of(description_), req_.ServiceChannel);
  req_.NumberEntries = 1;
  return true;
}

// The block has 14 bytes ahead of the record's data: 2 for the version, 4 for `Api`, and 2 each
// for slot, subslot, index and length.
void pack_write_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short device_ref, const orv_sClass_PnWriteReq* wr_req) {
  const std::size_t length = std::min<std::size_t>(wr_req->Length, sizeof wr_req->Data);

  RequestWriter block(req, device_ref, kDeviceInstance, kWriteRecord);
  block.u16(kBlockVersion).u32(wr_req->Api).u16(wr_req->SlotNumber).u16(wr_req->SubslotNumber).u16(wr_req->Index);
  // The limited length is written, not `wr_req->Length`, so that it agrees with the number of
  // bytes behind it.
  block.u16(length).bytes({wr_req->Data, length});
  block.finish();
}

void pack_get_device_state_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short device_ref) {
  RequestWriter block(req, device_ref, kDeviceInstance, kGetDeviceState);
  block.zeros(2);
  block.finish();
}

// Both references have the same type, so the compiler accepts them swapped. The device goes into
// the description and the alarm into the block.
void pack_get_alarm_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short alarm_ref, unsigned short device_ref) {
  RequestWriter block(req, device_ref, kControllerInstance, kGetAlarm);
  block.u16(alarm_ref);
  block.finish();
}

// The priority arrives as 16 bits but takes one byte; the zero behind it makes the block 4 bytes
// long.
void pack_alarm_ack_req(T_PNAK_SERVICE_REQ_RES* req, unsigned short alarm_ref, unsigned short prio,
                        unsigned short device_ref) {
  RequestWriter block(req, device_ref, kControllerInstance, kAcknowledgeAlarm);
  block.u16(alarm_ref).u8(prio).zeros(1);
  block.finish();
}

// The fields have fixed widths and add up to 102 bytes, so their order and sizes matter more than
// the texts in them.
void pack_set_identification_req(T_PNAK_SERVICE_REQ_RES* req) {
  RequestWriter block(req, kControllerReference, kControllerInstance, kSetIdentification);
  block.padded("PN-IO-CON-OC-Implementation", 50);  // TypeOfStation
  block.padded("PN-IO-CON-OC       ", 20);          // OrderId
  block.padded("0700123456789099", 16);             // SerialNumber
  block.u16(0x0001);                                // HwRevision
  block.u32(0x003C0056);                            // SwRevision
  block.u16(0).u16(0).u16(0);                       // RevisionCounter, ProfileId, ProfileType
  block.u16(0x0101);                                // IdentAndMaintenanceVersion
  block.u16(0);                                     // IdentAndMaintenanceSupported
  block.finish();
}

void pack_get_los_req(T_PNAK_SERVICE_REQ_RES* req) {
  RequestWriter block(req, kControllerReference, kStationInstance, kListStations);
  block.zeros(2);
  block.finish();
}

// The station is picked by its hardware address within the block, which is why the description
// carries the controller's own reference. The name's length precedes the padded field and tells
// the name from the zeros.
void pack_set_device_name_req(T_PNAK_SERVICE_REQ_RES* req, const PnDeviceInfo* dev_info) {
  constexpr std::size_t kNameSize = 240;
  const std::string_view name = text_of(dev_info->devname);

  RequestWriter block(req, kControllerReference, kStationInstance, kSetStationName);
  put_reversed(block, dev_info->macaddress);
  block.u16(name.size());
  block.padded(name, kNameSize);
  block.finish();
}

void pack_set_ip_settings_req(T_PNAK_SERVICE_REQ_RES* req, const PnDeviceInfo* dev_info) {
  RequestWriter block(req, kControllerReference, kStationInstance, kSetIpSettings);
  put_reversed(block, dev_info->macaddress);
  put_reversed(block, dev_info->ipaddress);
  put_reversed(block, dev_info->subnetmask);
  block.u32(0);  // DefaultRouter
  block.finish();
}

}  // namespace orv::profinet
