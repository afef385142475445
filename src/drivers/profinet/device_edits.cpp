// What a configuration tool does to a device: moving modules between slots, and getting and setting values by name.
#include <cstdio>
#include <utility>

#include "base/codes.h"
#include "base/dcli.h"
#include "base/text.h"
#include "drivers/profinet/device_file.h"

namespace orv::profinet {
namespace {

/// Puts `module` into the position `slot`, which keeps its numbers.
void put_module(GsdmlSlotData& slot, GsdmlSlotData module) {
  // The numbers belong to the position, so they go into the incoming module first; the move would
  // otherwise overwrite them.
  module.slot_idx = slot.slot_idx;
  module.slot_number = slot.slot_number;
  slot = std::move(module);
}

/// The second part of "NetworkSettings-Name"; empty for any other form.
std::string network_setting(const char* attr) {
  constexpr int kMostParts = 10;
  constexpr int kPartSize = 80;
  char parts[kMostParts][kPartSize];
  const int count = dcli_parse(attr, "-", "", reinterpret_cast<char*>(parts), kMostParts, kPartSize, 0);
  // "NetworkSettings-IP Address" gives "IP Address". The empty result matches no name in
  // `visit_text` or `visit_number`, so both callers end with 0.
  return count >= 2 && text_of(parts[0]) == "NetworkSettings" ? parts[1] : "";
}

// These two call `visit` with the field that `setting` names. False if it names none.

bool visit_text(auto& device, std::string_view setting, auto visit) {
  if (setting == "DeviceName") {
    visit(device.device_name);
  } else if (setting == "IP Address") {
    visit(device.ip_address);
  } else if (setting == "Subnet Mask") {
    visit(device.subnet_mask);
  } else if (setting == "MAC Address") {
    visit(device.mac_address);
  } else {
    return false;
  }
  return true;
}

// `iocr` is deduced, so one list of names serves `modify_value`, which writes the field, and
// `get_value`, which sees it as const. The fields differ in width, so a `visit` that writes has to
// take them by `auto&`.
bool visit_number(auto& iocr, std::string_view setting, auto visit) {
  if (setting == "SendClock") {
    visit(iocr.send_clock_factor);
  } else if (setting == "ReductionRatio") {
    visit(iocr.reduction_ratio);
  } else if (setting == "Phase") {
    visit(iocr.phase);
  } else if (setting == "API") {
    visit(iocr.api);
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<GsdmlSlotData> GsdmlDeviceData::paste_slotdata;

int GsdmlDeviceData::copy_slot(unsigned slot_idx) const {
  if (slot_idx >= slot_data.size()) return 0;

  // A deep copy with its subslots and records, so later edits of the slot do not reach the paste
  // buffer.
  paste_slotdata = std::make_unique<GsdmlSlotData>(slot_data[slot_idx]);
  // The copy must not carry the object identity of the module it came from.
  paste_slotdata->module_oid = orv_cNOid;
  return PB__SUCCESS;
}

int GsdmlDeviceData::cut_slot(unsigned slot_idx) {
  if (slot_idx >= slot_data.size()) return 0;

  // Going upwards reads each slot before it is overwritten. With five slots, cutting slot 1 puts 2
  // into 1, 3 into 2 and 4 into 3; slot 4 is then emptied.
  for (std::size_t i = slot_idx; i + 1 < slot_data.size(); ++i) put_module(slot_data[i], slot_data[i + 1]);
  put_module(slot_data.back(), {});
  return PB__SUCCESS;
}

int GsdmlDeviceData::paste_slot(unsigned slot_idx) {
  if (slot_idx >= slot_data.size() || paste_slotdata == nullptr) return 0;

  // Going downwards, for the same reason. With five slots, pasting at 1 puts 3 into 4, 2 into 3
  // and 1 into 2.
  for (std::size_t i = slot_data.size() - 1; i > slot_idx; --i) put_module(slot_data[i], slot_data[i - 1]);
  // Copied, not moved, so the same module can be pasted again.
  put_module(slot_data[slot_idx], *paste_slotdata);
  return PB__SUCCESS;
}

int GsdmlDeviceData::modify_value(const char* attr, const char* value) {
  const std::string setting = network_setting(attr);
  // Texts come first, because their values need not be numbers.
  if (visit_text(*this, setting, [&](std::span<char> field) { copy_text(field, value); })) return 1;

  int number = 0;
  if (iocr_data.empty() || std::sscanf(value, "%d", &number) != 1) return 0;

  for (GsdmlIOCRData& iocr : iocr_data) {
    // A name fits either every IOCR or none, so this can fail only at the first one, before
    // anything was changed.
    if (!visit_number(iocr, setting, [&](auto& field) { field = number; })) return 0;
  }
  return 1;
}

int GsdmlDeviceData::get_value(const char* attr, char* buf, int bufsize) const {
  const std::string setting = network_setting(attr);
  const std::span<char> answer = field_of(buf, bufsize);
  if (visit_text(*this, setting, [&](std::span<const char> field) { copy_text(answer, text_of(field)); })) return 1;

  if (iocr_data.empty()) return 0;
  // `modify_value` sets all IOCRs alike, so the first can answer for them.
  return visit_number(iocr_data.front(), setting, [&](int number) { copy_text(answer, std::to_string(number)); });
}

}  // namespace orv::profinet
