// The attributes of each element of a device file, for its reader and its writer alike.
#pragma once

#include <string_view>

namespace orv::profinet {

// Each calls `visit(name, field)` for the plain numbers and texts of its element, in the order in which they are
// written. `GsdmlFile`, which comes first, and `DataLength` and `Data`, which come last, have rules of their own.

void device_attributes(auto& device, auto visit) {
  visit("DeviceNumber", device.device_num);
  visit("DeviceText", device.device_text);
  visit("VendorId", device.vendor_id);
  visit("DeviceId", device.device_id);
  visit("Version", device.version);
  visit("ByteOrder", device.byte_order);
  visit("Instance", device.instance);
}

void network_attributes(auto& device, auto visit) {
  visit("DeviceName", device.device_name);
  visit("IP_Address", device.ip_address);
  visit("SubnetMask", device.subnet_mask);
  visit("MAC_Address", device.mac_address);
}

void slot_attributes(auto& slot, auto visit) {
  visit("ModuleEnumNumber", slot.module_enum_number);
  visit("ModuleIdentNumber", slot.module_ident_number);
  visit("ModuleClass", slot.module_class);
  visit("ModuleText", slot.module_text);
  visit("SlotNumber", slot.slot_number);
  visit("DapFixedInSlot", slot.dap_fixed_slot);
}

void subslot_attributes(auto& subslot, auto visit) {
  visit("SubslotNumber", subslot.subslot_number);
  visit("SubmoduleEnumNumber", subslot.submodule_enum_number);
  visit("SubmoduleIdentNumber", subslot.submodule_ident_number);
  visit("API", subslot.api);
  visit("IOInputLength", subslot.io_input_length);
  visit("IOOutputLength", subslot.io_output_length);
}

void record_attributes(auto& record, auto visit) {
  visit("Index", record.index);
  visit("TransferSequence", record.transfer_sequence);
}

void iocr_attributes(auto& iocr, auto visit) {
  visit("Type", iocr.type);
  visit("Properties", iocr.properties);
  visit("SendClockFactor", iocr.send_clock_factor);
  visit("ReductionRatio", iocr.reduction_ratio);
  visit("Phase", iocr.phase);
  visit("API", iocr.api);
}

void diagnosis_attributes(auto& diagnosis, auto visit) {
  visit("ErrorType", diagnosis.error_type);
  visit("Name", diagnosis.name);
  visit("Help", diagnosis.help);
}

/// What `GsdmlFile` holds of a path.
inline std::string_view without_directory(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace orv::profinet
