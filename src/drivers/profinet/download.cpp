// The download request: a device's whole configuration, as one block whose parts refer to each other by position.
#include <cstdio>

#include "base/text.h"
#include "drivers/profinet/requests.h"
#include "drivers/profinet/services.h"

namespace orv::profinet {
namespace {

/// The subslots of a device's network interface and ports begin here. The stack takes no configuration for them.
constexpr orv_tUInt32 kFirstInterfaceSubslot = 0x8000;

// VLAN tags, with priority 6 and 5.
constexpr PN_U16 kHighPriorityTag = 0xC000;
// The priority is in the upper three bits: 0xC000 >> 13 is 6, and 0xA000 >> 13 is 5.
constexpr PN_U16 kLowPriorityTag = 0xA000;

/// The modules that share an application process identifier.
struct PnApiData {
  // `module_index` holds positions in the request's list of modules, not slot numbers.
  orv_tUInt32 api;
  std::vector<orv_tUInt32> module_index;
};

// The numbers of an address and of a version are C literals: a leading 0 makes one octal, which files may rely on.

PN_U32 scan_address(const char* text) {
  signed char octets[4];
  const bool is_whole = std::sscanf(text, "%hhi.%hhi.%hhi.%hhi", &octets[0], &octets[1], &octets[2], &octets[3]) == 4;
  return is_whole ? load<PN_U32>(octets, std::endian::big) : 0;
}

PN_U16 scan_version(const char* text) {
  // Starts at zero, because a text with one number or none is accepted: "2.31" gives 0x021F, and
  // "2" gives 0x0200.
  signed char numbers[2]{};
  std::sscanf(text, "%hhi.%hhi", &numbers[0], &numbers[1]);
  return load<PN_U16>(numbers, std::endian::big);
}

// A module belongs to a single API here: that of the first subslot with one other than 0, or else
// 0.
orv_tUInt32 api_of(const GsdmlSlotData& module) {
  for (const GsdmlSubslotData& subslot : module.subslot_data) {
    if (subslot.api != 0) return subslot.api;
  }
  return 0;
}

// Changes the caller's device: the interface subslots are gone from it afterwards. Must run before
// a `Download` is made, which keeps pointers to the modules and records.
void normalise(GsdmlDeviceData& device) {
  const std::size_t modules = count_modules(device);
  for (std::size_t i = 0; i < modules; ++i) {
    std::erase_if(device.slot_data[i].subslot_data,
                  [](const GsdmlSubslotData& subslot) { return subslot.subslot_number >= kFirstInterfaceSubslot; });
  }

  // A ratio of 0 is sent as 1; others stay as they are.
  for (GsdmlIOCRData& iocr : device.iocr_data) iocr.reduction_ratio = std::max<orv_tUInt16>(iocr.reduction_ratio, 1);
}

// The constructor collects modules, API groups and records; `write` then puts them into the block.
// The lists must be complete first, because their sizes precede their contents. The device has to
// stay unchanged meanwhile, as the lists point into it.
class Download {
 public:
  Download(T_PNAK_SERVICE_REQ_RES* req, const GsdmlDeviceData& device, PN_U16 device_ref);

  bool write();

 private:
  // Pairs a record with the API of its subslot, which the record does not know itself.
  struct Record {
    orv_tUInt32 api;
    const GsdmlDataRecord* record;
  };

  void add_module(const GsdmlSlotData& module);

  void put_text(std::span<const char> text, std::size_t size);
  void put_station();
  void put_alarm_relation();
  void put_iocr(const GsdmlIOCRData& iocr);
  void put_api(const PnApiData& group);
  void put_module(const GsdmlSlotData& module);
  void put_submodule(const GsdmlSubslotData& submodule);
  void put_record(const Record& entry);

  // The block under construction. Each `put_` method appends to it, so the order of the calls is
  // the layout of the request.
  RequestWriter block_;
  const GsdmlDeviceData& device_;
  const bool is_controller_;
  const PN_U16 version_;

  std::vector<const GsdmlSlotData*> modules_;
  std::vector<PnApiData> apis_;
  std::vector<Record> records_;
  // The position in `records_` of the next record that `put_submodule` refers to.
  PN_U16 next_record_ = 0;
};

Download::Download(T_PNAK_SERVICE_REQ_RES* req, const GsdmlDeviceData& device, PN_U16 device_ref)
    : block_(req, device_ref, kControllerInstance, kDownload),
      device_(device),
      is_controller_(device_ref == kControllerReference),
      version_(scan_version(device.version)) {
  const std::size_t modules = count_modules(device);
  // Only the slots that `count_modules` covers take part, the same range that `normalise` went
  // through.
  for (std::size_t i = 0; i < modules; ++i) add_module(device.slot_data[i]);
}

void Download::add_module(const GsdmlSlotData& module) {
  // Without an IOCR nothing refers to API groups, so none are made and their count is sent as 0.
  if (!device_.iocr_data.empty()) {
    const orv_tUInt32 api = api_of(module);
    // Groups stand in the order in which their API first appears. Modules with the APIs 0, 5 and 0
    // give two groups, with the positions 0 and 2, and 1.
    const auto found = std::ranges::find(apis_, api, &PnApiData::api);
    PnApiData& group = found != apis_.end() ? *found : apis_.emplace_back(PnApiData{api});
    // The size before the `push_back` below is the position that this module is about to get.
    group.module_index.push_back(modules_.size());
  }
  modules_.push_back(&module);

  // Walks through subslots and records in the order of `put_module` and `put_submodule`, on which
  // the numbering by `next_record_` depends.
  for (const GsdmlSubslotData& subslot : module.subslot_data) {
    for (const GsdmlDataRecord& record : subslot.data_record) records_.push_back({subslot.api, &record});
  }
}

bool Download::write() {
  put_station();
  // The counts of IOCRs, API groups, modules and records, in the order in which the parts follow
  // below.
  block_.u16(device_.iocr_data.size()).u16(apis_.size()).u16(modules_.size()).u16(records_.size());
  put_alarm_relation();

  for (const GsdmlIOCRData& iocr : device_.iocr_data) put_iocr(iocr);
  for (const PnApiData& group : apis_) put_api(group);
  for (const GsdmlSlotData* module : modules_) put_module(*module);
  for (const Record& entry : records_) put_record(entry);
  return block_.finish();
}

/// A field of `size` bytes that is always terminated.
void Download::put_text(std::span<const char> text, std::size_t size) {
  // One byte is kept for the terminator: a field of 64 takes at most 63 characters.
  block_.padded(text_of(text).substr(0, size - 1), size);
}

void Download::put_station() {
  constexpr std::size_t kInterfaceNameSize = 64;
  constexpr std::size_t kDeviceNameSize = 240;
  constexpr PN_U32 kArProperties = 0x31;

  block_.u32(scan_address(device_.ip_address)).u32(scan_address(device_.subnet_mask));
  block_.u32(0);  // DefaultRouter
  // Only the controller has an interface name. For a device the field stays empty but keeps its
  // size, so that what follows does not shift.
  put_text(is_controller_ ? device_.device_text : std::span<const char>(), kInterfaceNameSize);
  put_text(device_.device_name, kDeviceNameSize);

  block_.u8(is_controller_ ? 0 : 1).u8(0);  // Flag, AdditionalFlag
  block_.u16(version_);
  block_.u32(is_controller_ ? 0 : kArProperties);
  block_.u16(is_controller_ ? 0 : device_.instance);
  block_.u16(device_.device_id).u16(device_.vendor_id);
}

// Fixed values, the same for each device; nothing of it comes from the configuration.
void Download::put_alarm_relation() {
  block_.u16(kBlockVersion);
  block_.u16(1);    // RTATimeoutFactor
  block_.u16(3);    // RTARetry
  block_.u32(0);    // Properties
  block_.u16(200);  // MaxAlarmLength
  block_.u16(kHighPriorityTag).u16(kLowPriorityTag);
}

void Download::put_iocr(const GsdmlIOCRData& iocr) {
  block_.u16(version_).u16(iocr.type).u32(iocr.properties).u16(iocr.send_clock_factor).u16(iocr.reduction_ratio);
  block_.u16(1);           // Phase, whatever is configured
  block_.u16(0);           // Sequence
  block_.u16(10).u16(10);  // WatchdogFactor, DataHoldFactor
  block_.u32(0xFFFFFFFF);  // FrameSendOffset
  block_.u16(kHighPriorityTag);
  block_.zeros(6);  // MulticastAddr

  // Each IOCR refers to all API groups. With three groups it writes the count 3 and the positions
  // 0, 1 and 2.
  block_.u16(apis_.size());
  for (std::size_t position = 0; position < apis_.size(); ++position) block_.u16(position);
}

// The positions point to the modules in the order in which `write` puts them after the groups.
void Download::put_api(const PnApiData& group) {
  block_.u32(group.api).u16(group.module_index.size());
  for (const orv_tUInt32 position : group.module_index) block_.u16(position);
}

void Download::put_module(const GsdmlSlotData& module) {
  block_.u16(version_).u16(module.slot_number).u32(module.module_ident_number);
  block_.u16(0);  // Properties

  // Counted after `normalise`, so the interface subslots are neither in this number nor among the
  // submodules.
  block_.u16(module.subslot_data.size());
  for (const GsdmlSubslotData& submodule : module.subslot_data) put_submodule(submodule);
}

void Download::put_submodule(const GsdmlSubslotData& submodule) {
  block_.u16(submodule.subslot_number).u32(submodule.submodule_ident_number).u16(submodule_type(submodule));
  block_.u16(submodule.io_input_length).u16(submodule.io_output_length);
  block_.u8(1).u8(1);  // ConsumerStatusLength, ProviderStatusLength

  block_.u16(submodule.data_record.size());
  // The records themselves follow after all modules, so only their positions are written here. If
  // the first submodule has two records and the second one, they get 0 and 1, and 2.
  for (std::size_t i = 0; i < submodule.data_record.size(); ++i) block_.u16(next_record_++);
}

void Download::put_record(const Record& entry) {
  const GsdmlDataRecord& record = *entry.record;
  // The length sent is `data_length`, not the size of the buffer, so the padding below has to
  // bring the data to exactly that many bytes.
  block_.u16(version_).u16(record.transfer_sequence).u32(entry.api).u16(record.index).u16(record.data_length);
  block_.padded(record.data, record.data_length);
}

}  // namespace

bool pack_download_req(T_PNAK_SERVICE_REQ_RES* req, GsdmlDeviceData* dev_data, unsigned short device_ref) {
  // Must come first: the constructor of `Download` already collects the subslots' records, and
  // erasing subslots later would leave its pointers dangling.
  normalise(*dev_data);
  return Download(req, *dev_data, device_ref).write();
}

}  // namespace orv::profinet
