// Each unpacker reads its whole block before it changes anything, so that a damaged one changes nothing.
#include "drivers/profinet/confirmations.h"

#include <cstdio>

#include "base/text.h"

namespace orv::profinet {
namespace {

constexpr PN_U8 kPositive = 0;
// Every result but `kPositive` is refused, but only this one makes `print_error` read the data as
// an error block. The others are refused without a message.
constexpr PN_U8 kNegativeWithErrorBlock = 1;

/// The name under which the errors of alarms and of all station services are printed.
constexpr char kListOfStations[] = "get_los";

/// Where a submodule's data or status byte lies in an IOCR's image.
struct DataInfo {
  PN_U16 SlotNumber;
  PN_U16 SubSlotNumber;
  PN_U16 Offset;
};

// The entries of all the IOCR's APIs are joined in the two lists, because `store_offsets` tells
// submodules apart by slot and subslot alone.
struct IocrInfo {
  PN_U16 IOCRIdentifier;
  PN_U16 Type;
  PN_U16 IODataLength;
  std::vector<DataInfo> data;
  std::vector<DataInfo> status;
};

/// A submodule that is not as configured.
struct DiffSubslot {
  PN_U16 SubSlotNumber;
  PN_U32 IdentNumber;
  PN_U16 State;
};

/// A module that is not as configured, or that has such submodules.
struct DiffSlot {
  PN_U16 SlotNumber;
  PN_U32 IdentNumber;
  PN_U16 State;
  std::vector<DiffSubslot> subslots;
};

/// Calls `read_one` `count` times, or until the block is used up.
void repeat(const ByteReader& block, unsigned count, auto read_one) {
  // `count` mostly comes from the block itself, so a damaged block can claim up to 65535 entries;
  // testing `ok()` ends the loop once a read has failed. The entry that failed may already have
  // been added, so the caller must test `ok()` before using what was collected.
  for (unsigned i = 0; i < count && block.ok(); ++i) read_one();
}

void print_error(const Confirmation& con, const char* service) {
  constexpr const char* kFields[] = {"code       ", "detail     ", "add. detail", "area       "};
  // The loop below reads one byte for each name, so a block of fewer than four bytes prints
  // nothing; bytes after the fourth are ignored.
  if (con.description.Result != kNegativeWithErrorBlock || con.data.size() < std::size(kFields)) return;

  std::printf("channel %d: %s.con [-] (%d)\r\n", kChannel, service, con.description.DeviceRef);
  for (std::size_t i = 0; i < std::size(kFields); ++i) {
    std::printf("            %s: %d (0x%02x)\r\n", kFields[i], con.data[i], con.data[i]);
  }
}

/// The device that a positive confirmation is for, else null.
PnDeviceData* accept(const Confirmation& con, io_sAgentLocal& local, const char* service) {
  if (con.description.Result != kPositive) {
    print_error(con, service);
    return nullptr;
  }

  // A positive confirmation whose reference belongs to no device gives null as well, but without a
  // message.
  const auto found = std::ranges::find(local.device_data, con.description.DeviceRef, &PnDeviceData::device_ref);
  return found != local.device_data.end() ? &*found : nullptr;
}

IocrInfo read_iocr_info(ByteReader& block) {
  // Braces evaluate their elements from left to right, so the three reads follow the order of the
  // block. The same reads as arguments of a function call would have no fixed order.
  IocrInfo info{block.u16(), block.u16(), block.u16()};
  repeat(block, block.u16(), [&] {
    block.skip(4);  // API
    // Both counts stand before both lists, so they must be read first. An API with 2 data entries
    // and 1 status entry takes 4 + 2 + 2 + 3 * 6 = 26 bytes.
    const PN_U16 data_count = block.u16();
    const PN_U16 status_count = block.u16();
    repeat(block, data_count, [&] { info.data.push_back({block.u16(), block.u16(), block.u16()}); });
    repeat(block, status_count, [&] { info.status.push_back({block.u16(), block.u16(), block.u16()}); });
  });
  return info;
}

/// Sets the field `offset` of the submodules that `entries` name.
void store_offsets(PnDeviceData& device, const std::vector<DataInfo>& entries, auto offset) {
  // `offset` is a pointer to member: an optional for data, a plain number for status bytes.
  // Entries for a slot or subslot that the device lacks are passed over. Nothing checks the
  // offsets against the image here; `list_copies` does that for the data.
  for (const DataInfo& entry : entries) {
    for (PnModuleData& module : device.module_data) {
      if (module.slot_number != entry.SlotNumber) continue;

      for (PnSubmoduleData& submodule : module.submodule_data) {
        if (submodule.subslot_number == entry.SubSlotNumber) submodule.*offset = entry.Offset;
      }
    }
  }
}

void forget_offsets(PnDeviceData& device, auto offset) {
  // Works for the data offsets only, since those are optional. A submodule left without one is
  // skipped by `list_copies`, so nothing is copied for it.
  for (PnModuleData& module : device.module_data) {
    for (PnSubmoduleData& submodule : module.submodule_data) (submodule.*offset).reset();
  }
}

void apply_iocr_info(PnDeviceData& device, const IocrInfo& info) {
  PnIOCRData* iocr = device.find_iocr(info.Type);
  if (iocr == nullptr) {
    std::printf("iocr not found %d \n", info.Type);
    return;
  }

  const bool is_input = info.Type == kInputIocr;
  const auto data_offset = is_input ? &PnSubmoduleData::offset_io_in : &PnSubmoduleData::offset_io_out;
  const auto status_offset = is_input ? &PnSubmoduleData::offset_status_in : &PnSubmoduleData::offset_status_out;

  // A second IOCR of a type takes the place of the first, whose offsets would point at other submodules' bytes.
  if (!iocr->io_data.empty()) forget_offsets(device, data_offset);

  iocr->identifier = info.IOCRIdentifier;
  iocr->io_data_length = info.IODataLength;
  // The image gets exactly the confirmed length, because the controller hands the stack this
  // buffer together with `io_data_length`. `list_copies` later measures the offsets against its
  // size.
  iocr->io_data.assign(info.IODataLength, 0);
  store_offsets(device, info.data, data_offset);
  store_offsets(device, info.status, status_offset);
}

DiffSlot read_diff_slot(ByteReader& block) {
  // The ident number lies between the slot number and the state. The count of subslots follows the
  // state, so a slot without any takes 2 + 4 + 2 + 2 = 10 bytes.
  DiffSlot slot{block.u16(), block.u32(), block.u16()};
  repeat(block, block.u16(), [&] { slot.subslots.push_back({block.u16(), block.u32(), block.u16()}); });
  return slot;
}

/// Each of the `count` differences lists APIs, and each API lists slots.
std::vector<DiffSlot> read_differences(ByteReader& block, unsigned count) {
  // The nesting is flattened, as the API numbers are not kept. One difference with one API and two
  // slots without subslots takes 2 + 4 + 2 + 2 * 10 = 28 bytes and gives two elements.
  std::vector<DiffSlot> slots;
  const auto read_api = [&] {
    block.skip(4);  // API
    repeat(block, block.u16(), [&] { slots.push_back(read_diff_slot(block)); });
  };

  repeat(block, count, [&] { repeat(block, block.u16(), read_api); });
  return slots;
}

void apply_difference(PnModuleData& module, const DiffSlot& slot) {
  // Only the module and the submodules that the slot lists are written; the other submodules keep
  // their values.
  module.state = slot.State;
  module.phys_ident_number = slot.IdentNumber;

  for (const DiffSubslot& subslot : slot.subslots) {
    for (PnSubmoduleData& submodule : module.submodule_data) {
      if (submodule.subslot_number != subslot.SubSlotNumber) continue;

      submodule.state = subslot.State;
      submodule.phys_ident_number = subslot.IdentNumber;
    }
  }
}

/// Returns the first slot that is one of the device's, or one of zeros.
DiffSlot apply_differences(PnDeviceData& device, const std::vector<DiffSlot>& slots) {
  // All the known slots are applied, but only the first in the block's order is returned. If the
  // block lists slots 9, 2 and 3 and the device has no slot 9, the result is slot 2. With no
  // match, the zeros overwrite what the device's object showed before.
  std::optional<DiffSlot> first;
  for (const DiffSlot& slot : slots) {
    PnModuleData* module = device.find_module(slot.SlotNumber);
    if (module == nullptr) continue;

    apply_difference(*module, slot);
    if (!first) first = slot;
  }
  return first.value_or(DiffSlot{});
}

PN_Alarm_Data read_alarm(ByteReader& block) {
  // The fixed part takes 24 bytes, in an order other than that of the struct. Its last field tells
  // how many bytes of the alarm's own data follow; the caller reads those and then tests the
  // block.
  PN_Alarm_Data alarm;
  alarm.alarm_prio = block.u8();
  alarm.rem_alarms = block.u8();
  alarm.alarm_type = block.u16();
  block.skip(4);  // API
  alarm.slot_number = block.u16();
  alarm.sub_slot_number = block.u16();
  alarm.module_ident_number = block.u32();
  alarm.submodule_ident_number = block.u32();
  alarm.alarm_spec = block.u16();
  alarm.data_length = block.u16();
  return alarm;
}

void show_alarm(orv_sClass_PnAlarm& shown, const PN_Alarm_Data& alarm, ByteView data) {
  shown.Type = alarm.alarm_type;
  shown.Prio = alarm.alarm_prio;
  shown.Remaining = alarm.rem_alarms;
  shown.SlotNumber = alarm.slot_number;
  shown.SubslotNumber = alarm.sub_slot_number;
  shown.ModuleIdentNumber = alarm.module_ident_number;
  shown.SubmoduleIdentNumber = alarm.submodule_ident_number;
  shown.Specifier = alarm.alarm_spec;
  shown.ManuSpecLength = alarm.data_length;
  // Of 260 bytes sent, 200 are copied while `ManuSpecLength` says 260, so a reader must limit the
  // length to the size of `Data`. After a shorter alarm, the bytes beyond its length are still
  // those of an earlier one.
  std::copy_n(data.begin(), std::min(data.size(), sizeof shown.Data), shown.Data);
}

void print_alarm(const PN_Alarm_Data& alarm) {
  std::printf(
      "Alarm prio           %d\r\n"
      "      remaining      %d\r\n"
      "      type           %d\r\n"
      "      slot           %d\r\n"
      "      subslot        %d\r\n"
      "      module_id      %d\r\n"
      "      submodule_id   %d\r\n"
      "      spec           %d\r\n",
      alarm.alarm_prio, alarm.rem_alarms, alarm.alarm_type, alarm.slot_number, alarm.sub_slot_number,
      alarm.module_ident_number, alarm.submodule_ident_number, alarm.alarm_spec);
}

PnDeviceInfo read_station(ByteReader& block) {
  PnDeviceInfo station;
  // Both addresses are turned round here, because `PnDeviceInfo` holds them last byte first.
  std::ranges::reverse_copy(block.bytes(sizeof station.macaddress), station.macaddress);
  std::ranges::reverse_copy(block.bytes(sizeof station.ipaddress), station.ipaddress);
  block.skip(8);  // SubnetMask, DefaultRouter
  station.deviceid = block.u16();
  station.vendorid = block.u16();
  block.skip(2);  // DeviceType, Alignment

  // The name's length comes before its characters, so the next station starts right after the last
  // of them. A station with a name of 5 characters takes 26 + 5 = 31 bytes.
  const ByteView name = block.bytes(block.u16());
  copy_text(station.devname, {reinterpret_cast<const char*>(name.data()), name.size()});
  return station;
}

}  // namespace

int unpack_download_con(const Confirmation& con, io_sAgentLocal* local) {
  PnDeviceData* device = accept(con, *local, "download");
  // Once laid out, `copies` holds views into `io_data`. Applying another download would assign
  // that vector anew and could leave the views pointing at freed memory.
  if (device == nullptr || device->is_laid_out) return kNotUsed;

  ByteReader block(con.data, std::endian::big);
  const PN_U16 alarm_ref = block.u16();
  std::vector<IocrInfo> iocrs;
  repeat(block, block.u16(), [&] { iocrs.push_back(read_iocr_info(block)); });
  if (!block.ok()) return kNotUsed;

  // An alarm is matched to its device by this reference, not by `device_ref`.
  device->alarm_ref = alarm_ref;
  for (const IocrInfo& info : iocrs) apply_iocr_info(*device, info);
  return kUsed;
}

int unpack_get_device_state_con(const Confirmation& con, io_sAgentLocal* local, const io_sAgent* ap) {
  PnDeviceData* device = accept(con, *local, "get_device_state");
  if (device == nullptr) return kNotUsed;

  ByteReader block(con.data, std::endian::big);
  const PN_U16 state = block.u16();
  block.skip(10);  // Error, MacAddress
  const PN_U16 difference_count = block.u16();
  const std::vector<DiffSlot> differences = read_differences(block, difference_count);
  if (!block.ok()) return kNotUsed;

  device->no_diff_modules = difference_count;
  const DiffSlot first = apply_differences(*device, differences);
  // Without an agent or an object only the device's own record is updated. `set_state` is avoided
  // here because it would write to the object whenever there is one, even with a null `ap`.
  if (ap == nullptr || device->object == nullptr) {
    device->device_state = state;
    return kUsed;
  }

  device->object->NoDiffModules = difference_count;
  device->object->ErrSlotNumber = first.SlotNumber;
  device->object->ErrModuleState = first.State;
  device->object->PhysIdentNumber = static_cast<orv_tUInt16>(first.IdentNumber);
  // Comes last, so that a thread that loads the new state finds the differences already written.
  set_state(*device, state);
  return kUsed;
}

int unpack_get_alarm_con(const Confirmation& con, io_sAgentLocal* local, const io_sAgent* ap) {
  // The device found here only shows that the confirmation is acceptable. The one that raised the
  // alarm is looked up below by the reference inside the block.
  if (accept(con, *local, kListOfStations) == nullptr) return kNotUsed;

  ByteReader block(con.data, std::endian::big);
  const PN_U16 alarm_ref = block.u16();
  const PN_Alarm_Data alarm = read_alarm(block);
  const ByteView data = block.bytes(alarm.data_length);
  if (!block.ok()) return kNotUsed;

  const auto device = std::ranges::find(local->device_data, alarm_ref, &PnDeviceData::alarm_ref);
  // An alarm whose reference matches no device is still printed and counts as used.
  if (device != local->device_data.end()) {
    device->alarm_data = alarm;
    if (ap != nullptr && device->object != nullptr) show_alarm(device->object->Alarm, alarm, data);
  }

  print_alarm(alarm);
  return kUsed;
}

int unpack_write_con(const Confirmation& con, io_sAgentLocal* local) {
  // The result and the device reference decide alone; the data of a positive confirmation are not
  // read.
  return accept(con, *local, "write") != nullptr ? kUsed : kNotUsed;
}

int unpack_get_los_con(const Confirmation& con, io_sAgentLocal* local) {
  if (accept(con, *local, kListOfStations) == nullptr) return kNotUsed;

  ByteReader block(con.data, std::endian::big);
  const PN_U16 count = block.u16();
  std::vector<PnDeviceInfo> stations;
  repeat(block, count, [&] { stations.push_back(read_station(block)); });
  // Stations are gathered in a local list first, so a block damaged halfway adds none of them to
  // `dev_info`.
  if (!block.ok()) return kNotUsed;

  if (count == 0) std::puts("0\r");
  for (const PnDeviceInfo& station : stations) {
    const auto& mac = station.macaddress;
    // Index 5 comes first because the address is stored last byte first; this restores the usual
    // order. Bytes are printed without leading zeros, so 0x05 appears as 5.
    std::printf("no: %d            mac: %hhx:%hhx:%hhx:%hhx:%hhx:%hhx\r\n", count, mac[5], mac[4], mac[3], mac[2],
                mac[1], mac[0]);
    local->dev_info.push_back(station);
  }
  return kUsed;
}

// Prints nothing for a positive confirmation, so it can be called without testing the result.
void print_station_error(const Confirmation& con) { print_error(con, kListOfStations); }

}  // namespace orv::profinet
