/*
 * Turns a device's configuration into the records used at run time and arranges the buffers that
 * its cyclic data pass through. `describe` comes first and creates the IOCRs and submodules. A
 * confirmed download then supplies images and offsets, from which `lay_out` packs the clean data
 * and lists the ranges to copy; after a failed one, `lay_out_unconnected` supplies clean buffers
 * alone. The listed ranges are views into the IOCR's two vectors, so neither may be resized
 * afterwards.
 */
#include "drivers/profinet/device_data.h"

#include <limits>

#include "base/codes.h"

namespace orv::profinet {
namespace {

/// The most data that one cyclic frame carries.
constexpr std::size_t kLargestFrame = 1440;

/// The fields of a submodule that belong to one direction.
struct Side {
  // Pointers to members let the same layout code serve both directions.
  orv_tUInt16 PnSubmoduleData::*length;
  std::optional<orv_tUInt16> PnSubmoduleData::*offset_io;
  orv_tUInt16 PnSubmoduleData::*offset_clean_io;
};

constexpr Side kInputSide{&PnSubmoduleData::io_in_data_length, &PnSubmoduleData::offset_io_in,
                          &PnSubmoduleData::offset_clean_io_in};
constexpr Side kOutputSide{&PnSubmoduleData::io_out_data_length, &PnSubmoduleData::offset_io_out,
                           &PnSubmoduleData::offset_clean_io_out};

/// Calls `visit` with every submodule that has data on `side`, in the order of the clean data.
void for_each_submodule(PnDeviceData& device, const Side& side, auto visit) {
  for (PnModuleData& module : device.module_data) {
    for (PnSubmoduleData& submodule : module.submodule_data) {
      // Both passes of the layout go through this filter, so they visit the same submodules in the
      // same order.
      if (submodule.*side.length != 0) visit(submodule);
    }
  }
}

bool make_clean_data(PnDeviceData& device, PnIOCRData& iocr, const Side& side) {
  std::size_t size = 0;
  for_each_submodule(device, side, [&](PnSubmoduleData& submodule) {
    // Data lengths of 2, 0 and 4 give offsets 0 and 2 and a size of 6; the submodule without data
    // is not visited. An offset too large for 16 bits is cut off here, but the test below then
    // rejects the whole layout.
    submodule.*side.offset_clean_io = size;
    size += submodule.*side.length;
  });
  if (size > std::numeric_limits<orv_tUInt16>::max()) return false;

  iocr.clean_io_data.assign(size, 0);
  iocr.clean_io_data_length = size;
  return true;
}

void list_copies(PnDeviceData& device, PnIOCRData& iocr, const Side& side) {
  for_each_submodule(device, side, [&](const PnSubmoduleData& submodule) {
    const std::size_t length = submodule.*side.length;
    const std::optional<orv_tUInt16> offset = submodule.*side.offset_io;
    // A range must lie wholly inside the image: offset 38 with length 4 ends at 42 and is left out
    // of an image of 40 bytes. The clean bytes of such a submodule keep their place but are not
    // exchanged.
    if (!offset || *offset + length > iocr.io_data.size()) return;

    iocr.copies.push_back({.in_image = ByteSpan(iocr.io_data).subspan(*offset, length),
                           .clean = ByteSpan(iocr.clean_io_data).subspan(submodule.*side.offset_clean_io, length)});
  });
}

PnModuleData module_of(const GsdmlSlotData& slot) {
  PnModuleData module{.slot_number = slot.slot_number, .ident_number = slot.module_ident_number};
  for (const GsdmlSubslotData& subslot : slot.subslot_data) {
    PnSubmoduleData& submodule = module.submodule_data.emplace_back();
    submodule.subslot_number = subslot.subslot_number;
    submodule.type = submodule_type(subslot);
    submodule.ident_number = subslot.submodule_ident_number;
    submodule.api = subslot.api;
    submodule.io_in_data_length = subslot.io_input_length;
    submodule.io_out_data_length = subslot.io_output_length;
  }
  return module;
}

}  // namespace

PnIOCRData* PnDeviceData::find_iocr(orv_tUInt16 type) {
  const auto found = std::ranges::find(iocr_data, type, &PnIOCRData::type);
  return found != iocr_data.end() ? &*found : nullptr;
}

PnModuleData* PnDeviceData::find_module(orv_tUInt32 slot_number) {
  const auto found = std::ranges::find(module_data, slot_number, &PnModuleData::slot_number);
  return found != module_data.end() ? &*found : nullptr;
}

std::size_t count_modules(const GsdmlDeviceData& configuration) {
  const std::deque<GsdmlSlotData>& slots = configuration.slot_data;
  if (slots.empty()) return 0;
  // The search starts at the second slot, so the first counts even if its number is 0. Enum
  // numbers 0, 3, 5, 0, 7 give 3 modules.
  return std::ranges::find(slots.begin() + 1, slots.end(), 0U, &GsdmlSlotData::module_enum_number) - slots.begin();
}

orv_tUInt16 submodule_type(const GsdmlSubslotData& subslot) {
  return (subslot.io_input_length != 0 ? kHasInput : 0) | (subslot.io_output_length != 0 ? kHasOutput : 0);
}

void describe(PnDeviceData& device, const GsdmlDeviceData& configuration) {
  for (const GsdmlIOCRData& iocr : configuration.iocr_data) device.iocr_data.push_back({.type = iocr.type});

  const std::size_t modules = count_modules(configuration);
  // The order of the slots is kept, since it decides where each submodule's clean data lie.
  for (std::size_t i = 0; i < modules; ++i) device.module_data.push_back(module_of(configuration.slot_data[i]));
}

bool lay_out(PnDeviceData& device) {
  // Meant to run once for each device, as `list_copies` adds to `copies` without emptying it. On
  // failure `is_laid_out` stays false, though an earlier IOCR may already have its buffers.
  for (PnIOCRData& iocr : device.iocr_data) {
    if (iocr.type != kInputIocr && iocr.type != kOutputIocr) continue;

    const Side& side = iocr.type == kInputIocr ? kInputSide : kOutputSide;
    if (!make_clean_data(device, iocr, side)) return false;
    list_copies(device, iocr, side);
  }

  device.is_laid_out = true;
  return true;
}

void lay_out_unconnected(PnDeviceData& device) {
  for (PnIOCRData& iocr : device.iocr_data) {
    // Replacing the whole record also empties `io_data` and `copies`, and the controller does not
    // exchange an IOCR with an empty image.
    iocr = {.type = iocr.type, .clean_io_data = std::vector<orv_tUInt8>(kLargestFrame)};
  }
  device.is_laid_out = true;
}

void set_state(PnDeviceData& device, orv_tUInt16 state) {
  // The object first: its cards then write their outputs no later than the controller begins to send them.
  if (device.object != nullptr) {
    // The object's fields are plain numbers shared with the scan thread, hence the atomic access.
    // Every state but `kDeviceRunning`, including the 0 set on closing, shows as `PB__NOCONN`.
    std::atomic_ref(device.object->State).store(state);
    std::atomic_ref(device.object->Status).store(state == kDeviceRunning ? PB__NORMAL : PB__NOCONN);
  }
  device.device_state = state;
}

}  // namespace orv::profinet
