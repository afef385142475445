// The configuration of one PROFINET device, as its XML file in the load directory holds it.
// The lists are deques because the reader keeps pointers to their elements while it appends.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"

namespace orv::profinet {

/// A parameter record of a submodule. Bytes that its buffers lack of `data_length` count as zeros.
struct GsdmlDataRecord {
  orv_tUInt32 record_idx = 0;  ///< A tool's; not in the file.
  std::vector<orv_tUInt8> data;
  std::vector<orv_tUInt8> data_reversed_endianess;  ///< Made by a tool, never by the reader.
  orv_tUInt32 data_length = 0;
  orv_tUInt16 index = 0;
  orv_tUInt16 transfer_sequence = 0;
};

struct GsdmlSubslotData {
  std::deque<GsdmlDataRecord> data_record;
  orv_tUInt32 subslot_number = 0;
  orv_tUInt32 subslot_idx = 0;  ///< A tool's; not in the file.
  orv_tUInt32 submodule_enum_number = 0;
  orv_tUInt32 submodule_ident_number = 0;
  orv_tUInt32 api = 0;
  orv_tUInt32 io_input_length = 0;
  orv_tUInt32 io_output_length = 0;
};

struct GsdmlSlotData {
  orv_tUInt32 module_enum_number = 0;  ///< 0: the slot is empty.
  orv_tUInt32 module_ident_number = 0;
  orv_tUInt32 dap_fixed_slot = 0;
  orv_tCid module_class = 0;
  orv_tOid module_oid{};  ///< A tool's; not in the file.
  char module_text[160]{};
  orv_tUInt32 slot_number = 0;
  orv_tUInt32 slot_idx = 0;  ///< A tool's; not in the file.
  std::deque<GsdmlSubslotData> subslot_data;
};

inline constexpr orv_tUInt16 kInputIocr = 1;
inline constexpr orv_tUInt16 kOutputIocr = 2;

/// An IO communication relation: the cyclic data of one direction.
struct GsdmlIOCRData {
  orv_tUInt16 type = 0;
  orv_tUInt32 properties = 0;
  orv_tUInt16 send_clock_factor = 0;
  orv_tUInt16 reduction_ratio = 0;
  orv_tUInt32 phase = 0;
  orv_tUInt32 api = 0;
};

struct GsdmlChannelDiag {
  orv_tUInt16 error_type = 0;
  char name[200]{};
  char help[4096]{};
};

struct GsdmlDeviceData {
  char device_name[80]{};  ///< The station name.
  char ip_address[20]{};
  char subnet_mask[20]{};
  char mac_address[20]{};
  orv_tInt32 device_num = 0;
  char device_text[160]{};
  orv_tUInt16 vendor_id = 0;
  orv_tUInt16 device_id = 0;
  char version[20]{};         ///< Major and minor number, with a point between.
  orv_tInt32 byte_order = 0;  ///< Not 0: `print` prefers a record's reversed bytes.
  orv_tInt32 read_data_is_native_ordered = 1;
  orv_tUInt16 instance = 0;
  orv_tFileName gsdmlfile{};  ///< The device description from which this was configured.
  std::deque<GsdmlSlotData> slot_data;
  std::deque<GsdmlIOCRData> iocr_data;
  std::deque<GsdmlChannelDiag> channel_diag;

  /// The paste buffer of all configurations. It has no lock.
  static std::unique_ptr<GsdmlSlotData> paste_slotdata;

  /// Adds what the file holds; what was read before a failure stays. Gives the statuses of `co_xml_parser::read`, 0 for
  /// an unknown element or a `DataLength` above 65535, and `PB__GSDMLFILEMISMATCH` if `gsdmlfile` is set and the file
  /// names another, unless `new_filename` allows that.
  int read(const char* filename, int new_filename);

  /// Writes the file, whose name may hold variables: `PB__SUCCESS` or `DCLI__NOFILE`. Gives 0, and leaves the
  /// file alone, if it could not be read back: a record has more than 819 bytes, or a text ends in a backslash.
  int print(const char* filename) const;

  // The number of slots never changes, and `slot_number` and `slot_idx` stay with the positions. Each of these gives
  // `PB__SUCCESS`, or 0 if there is no such slot or nothing to paste.
  int copy_slot(unsigned slot_idx) const;
  int cut_slot(unsigned slot_idx);    ///< The later slots move down. Does not fill the paste buffer.
  int paste_slot(unsigned slot_idx);  ///< The later slots move up, and the last one is lost.

  // `attr` is "NetworkSettings-" and one of "DeviceName", "IP Address", "Subnet Mask", "MAC Address", or a value of the
  // IOCRs, which is set in all and read from the first: "SendClock", "ReductionRatio", "Phase", "API". Texts are cut to
  // fit. 1, or 0 for another name, a value that is no number, or a device without an IOCR.
  int modify_value(const char* attr, const char* value);
  int get_value(const char* attr, char* buf, int bufsize) const;
};

/// The file of the PnDevice object `device`; none if `orvp_load` is not set.
std::optional<std::string> device_file_name(orv_tOid device);

}  // namespace orv::profinet
