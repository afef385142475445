// What the controller knows of a device while it runs.
//
// The event thread makes these records and settles their buffers and offsets before the first scan. From then on it
// writes only states, differences and alarms, of which the scan thread reads nothing but the two that are atomic.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "drivers/profinet/classes.h"
#include "drivers/profinet/device_file.h"
#include "drivers/profinet/pnak.h"
#include "io/io.h"

namespace orv::profinet {

// The bits of a submodule's type.
inline constexpr orv_tUInt16 kHasInput = 1U << 0;
inline constexpr orv_tUInt16 kHasOutput = 1U << 1;

/// The offsets are those of its data and its status byte in an IOCR's `io_data`, and of its data in `clean_io_data`.
struct PnSubmoduleData {
  orv_tUInt16 subslot_number = 0;
  orv_tUInt16 type = 0;
  orv_tUInt16 state = 0;
  orv_tUInt32 ident_number = 0;
  orv_tUInt32 phys_ident_number = 0;  ///< As the device reports it, if it differs.
  orv_tUInt32 api = 0;

  orv_tUInt16 io_in_data_length = 0;
  std::optional<orv_tUInt16> offset_io_in;  ///< None unless the stack has confirmed one.
  orv_tUInt16 offset_clean_io_in = 0;
  orv_tUInt16 offset_status_in = 0;

  orv_tUInt16 io_out_data_length = 0;
  std::optional<orv_tUInt16> offset_io_out;
  orv_tUInt16 offset_clean_io_out = 0;
  orv_tUInt16 offset_status_out = 0;
};

struct PnModuleData {
  orv_tUInt32 slot_number = 0;
  orv_tUInt16 state = 0;
  orv_tUInt32 ident_number = 0;
  orv_tUInt32 phys_ident_number = 0;
  std::vector<PnSubmoduleData> submodule_data;
};

/// One submodule's bytes, in the stack's image and in the clean data. Both views have the same size.
struct SubmoduleBytes {
  ByteSpan in_image;
  ByteSpan clean;
};

struct PnIOCRData {
  orv_tUInt16 type = 0;
  orv_tUInt16 identifier = 0;  ///< The stack's.
  orv_tUInt16 io_data_length = 0;
  orv_tUInt16 clean_io_data_length = 0;

  /// The stack's image: data and status bytes. Empty for an IOCR that is not exchanged.
  std::vector<orv_tUInt8> io_data;

  /// The channels' view: the submodules' data alone, one after the other.
  std::vector<orv_tUInt8> clean_io_data;

  /// What a scan copies between the two.
  std::vector<SubmoduleBytes> copies;
};

struct PN_Alarm_Data {
  orv_tUInt16 alarm_type = 0;
  orv_tUInt16 alarm_prio = 0;
  orv_tUInt16 rem_alarms = 0;
  orv_tUInt32 slot_number = 0;
  orv_tUInt32 sub_slot_number = 0;
  orv_tUInt32 module_ident_number = 0;
  orv_tUInt32 submodule_ident_number = 0;
  orv_tUInt16 alarm_spec = 0;
  orv_tUInt16 data_length = 0;
};

struct PnDeviceData {
  orv_tUInt16 device_ref = 0;
  orv_tUInt16 alarm_ref = 0;
  std::atomic<orv_tUInt16> device_state = 0;
  orv_tUInt16 no_diff_modules = 0;
  PN_Alarm_Data alarm_data;
  std::vector<PnModuleData> module_data;
  std::vector<PnIOCRData> iocr_data;

  io_sRack* rack = nullptr;               ///< Null for the controller's own station.
  orv_sClass_PnDevice* object = nullptr;  ///< The rack's body, if that is a PnDevice.
  bool is_laid_out = false;               ///< The scan relies on the buffers: no confirmation may change them.

  bool is_running() const { return device_state == kDeviceRunning; }

  /// The first of its kind, or null.
  PnIOCRData* find_iocr(orv_tUInt16 type);
  PnModuleData* find_module(orv_tUInt32 slot_number);
};

/// A station that answers on the network. The addresses are held last byte first.
struct PnDeviceInfo {
  orv_tUInt8 ipaddress[4]{};
  orv_tUInt8 macaddress[6]{};
  orv_tUInt8 subnetmask[4]{};
  char devname[80]{};
  orv_tInt32 vendorid = 0;
  orv_tInt32 deviceid = 0;
};

/// The slots that make up a device: the first one, and those that follow it up to the first empty one.
std::size_t count_modules(const GsdmlDeviceData& configuration);

orv_tUInt16 submodule_type(const GsdmlSubslotData& subslot);

/// Gives `device` the IOCRs, modules and submodules of its configuration.
void describe(PnDeviceData& device, const GsdmlDeviceData& configuration);

/// After a confirmed download: makes the clean buffers, and lists what can safely be copied. False if the data of one
/// direction exceed 65535 bytes.
bool lay_out(PnDeviceData& device);

/// After a failed download: makes buffers that the channels can use and that the stack never sees.
void lay_out_unconnected(PnDeviceData& device);

/// Sets `device_state`, and the `State` and `Status` of the device's object.
void set_state(PnDeviceData& device, orv_tUInt16 state);

/// A device's `Status`, for the scan thread.
inline orv_tStatus status_of(orv_sClass_PnDevice& object) { return std::atomic_ref(object.Status).load(); }

}  // namespace orv::profinet
