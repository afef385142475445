// Finding and reading a device file.
#include <cstdio>
#include <cstdlib>

#include "base/cdh.h"
#include "base/codes.h"
#include "base/text.h"
#include "base/xml.h"
#include "drivers/profinet/device_attributes.h"
#include "drivers/profinet/device_file.h"

namespace orv::profinet {
namespace {

// What the callbacks below return to the parser: 0 ends the reading, and a status such as
// `PB__GSDMLFILEMISMATCH` is handed out in the same way.
constexpr int kStop = 0;
constexpr int kGoOn = 1;

// The values are indices into `kElementNames`, so both lists must keep the same order. The last
// one is the number of entries.
enum gsdmldata_eTag : orv_tUInt32 {
  gsdmldata_eTag_ = 0,
  gsdmldata_eTag_PnDevice = 1,
  gsdmldata_eTag_NetworkSettings = 2,
  gsdmldata_eTag_Slot = 3,
  gsdmldata_eTag_Subslot = 4,
  gsdmldata_eTag_DataRecord = 5,
  gsdmldata_eTag_IOCR = 6,
  gsdmldata_eTag_ChannelDiag = 7,
  gsdmldata_eTag__ = 8,
};

// The empty name holds place 0, so that "Slot" is found at 3, the value of its tag.
constexpr std::string_view kElementNames[gsdmldata_eTag__] = {
    "", "PnDevice", "NetworkSettings", "Slot", "Subslot", "DataRecord", "IOCR", "ChannelDiag",
};

/// `gsdmldata_eTag_` for an unknown name.
gsdmldata_eTag find_tag(std::string_view name) {
  // An empty name finds entry 0 and so counts as unknown, too.
  const auto* found = std::ranges::find(kElementNames, name);
  return found != std::end(kElementNames) ? static_cast<gsdmldata_eTag>(found - kElementNames) : gsdmldata_eTag_;
}

// A number that does not scan leaves its field as it was.
void scan(const char* value, orv_tUInt16& field) { std::sscanf(value, "%hu", &field); }
// The type of the field picks the overload and with it the format. A char array arrives as a span
// that knows its size.
void scan(const char* value, orv_tUInt32& field) { std::sscanf(value, "%u", &field); }
void scan(const char* value, orv_tInt32& field) { std::sscanf(value, "%d", &field); }
void scan(const char* value, std::span<char> field) { copy_text(field, value); }

int read_data_length(GsdmlDataRecord& record, const char* value) {
  constexpr unsigned long long kLongestRecord = 0xFFFF;
  // Starts from the present length, so a value that does not scan changes nothing. The wide type
  // lets 70000 be seen as too long instead of wrapping, and "-1" scans as a huge number and is
  // refused as well.
  unsigned long long length = record.data_length;
  std::sscanf(value, "%llu", &length);
  if (length > kLongestRecord) return kStop;

  record.data_length = length;
  // Fills up with zeros, so a record without a "Data" attribute still has its full length.
  record.data.resize(length);
  return kGoOn;
}

// Converts `data_length` bytes, so "DataLength" has to stand before "Data" in the file.
// `DeviceWriter` writes them in this order.
int read_data(GsdmlDataRecord& record, const char* value) {
  unsigned char* bytes = nullptr;
  if (co_xml_parser::ostring_to_data(&bytes, value, record.data_length, nullptr) == 0) return kStop;

  // The parser's buffer is released with `free`, also if the assignment throws.
  const std::unique_ptr<unsigned char, void (*)(void*)> owner(bytes, std::free);
  record.data.assign(bytes, bytes + record.data_length);
  return kGoOn;
}

// Keeps two stacks while the parser walks through the file: the open tags, and the objects they
// fill. `tag` pushes, `tag_attribute` fills the object on top, and `tag_end` pulls.
class GsdmlDataReader final : public co_xml_interpreter {
 public:
  explicit GsdmlDataReader(GsdmlDeviceData* device) : data(device) {}

  int tag(const char* name) override;
  int metatag(const char*) override { return kGoOn; }
  int tag_end(const char* name) override;
  int metatag_end(const char*) override { return kGoOn; }
  int tag_value(const char*) override { return kGoOn; }
  int tag_attribute(const char* name, const char* value) override;

  // Set by `tag` and not restored by `tag_end`. That is enough, because attributes belong to the
  // start tag and so follow it directly.
  gsdmldata_eTag current_tag = gsdmldata_eTag_;
  GsdmlDeviceData* data;
  // Not 0: a file that names another device description is accepted. The name already in
  // `gsdmlfile` stays.
  int new_filename = 0;

 private:
  /// The object of the innermost element, if that is a `tag` and was not skipped.
  template <class Object>
  Object* innermost(gsdmldata_eTag tag) const {
    // The cast is unchecked: `Object` must be the type that `open_element` pushes for this tag.
    return static_cast<Object*>(get_object_stack(tag));
  }

  // The element is appended with its default values, which remain for attributes that the file
  // leaves out.
  int open(auto& list) { return object_stack_push(&list.emplace_back(), current_tag); }
  int skip(const char* complaint);
  int open_element();
  int read_gsdml_file(const char* value);
};

/// A skipped element is on the stack without an object, so that its attributes, its children and its end tag do not
/// reach the element around it.
int GsdmlDataReader::skip(const char* complaint) {
  std::fputs(complaint, stdout);
  return object_stack_push(nullptr, current_tag);
}

// Pushes one entry for each element except PnDevice and NetworkSettings, whose attributes go to
// the device itself. `tag_end` has to pull by the same rule.
int GsdmlDataReader::open_element() {
  switch (current_tag) {
    case gsdmldata_eTag_Slot: return open(data->slot_data);
    case gsdmldata_eTag_IOCR: return open(data->iocr_data);
    case gsdmldata_eTag_ChannelDiag: return open(data->channel_diag);

    case gsdmldata_eTag_Subslot: {
      auto* slot = innermost<GsdmlSlotData>(gsdmldata_eTag_Slot);
      // The enclosing element must be a slot that was not skipped itself. A DataRecord in a
      // skipped Subslot finds no object either and is skipped in turn.
      return slot != nullptr ? open(slot->subslot_data) : skip("XML-Parser: Subslot outside slot");
    }

    case gsdmldata_eTag_DataRecord: {
      auto* subslot = innermost<GsdmlSubslotData>(gsdmldata_eTag_Subslot);
      return subslot != nullptr ? open(subslot->data_record) : skip("XML-Parser: RecordData outside subslot");
    }

    default: return kGoOn;
  }
}

int GsdmlDataReader::tag(const char* name) {
  // An unknown name stops the reading before anything is pushed.
  current_tag = find_tag(name);
  if (current_tag == gsdmldata_eTag_) {
    std::printf("XML-Parser: Unknown tag: %s\n", name);
    return kStop;
  }

  tag_stack_push(current_tag);
  return open_element();
}

int GsdmlDataReader::tag_end(const char* name) {
  const gsdmldata_eTag closed = find_tag(name);
  if (closed == gsdmldata_eTag_) {
    std::printf("XML-Parser: Tag/EndTag mismach: %s\n", name);
    return kStop;
  }

  tag_stack_pull(closed);
  // Skipped elements are pulled, too, since `skip` pushed an entry for them.
  if (closed != gsdmldata_eTag_PnDevice && closed != gsdmldata_eTag_NetworkSettings) object_stack_pull(closed);
  return kGoOn;
}

int GsdmlDataReader::read_gsdml_file(const char* value) {
  const std::string_view known = text_of(data->gsdmlfile);
  if (known.empty()) {
    copy_text(data->gsdmlfile, value);
    return kGoOn;
  }
  // `gsdmlfile` may hold a path, while the file holds the bare name: "dir/a.xml" matches "a.xml".
  return new_filename != 0 || without_directory(known) == value ? kGoOn : PB__GSDMLFILEMISMATCH;
}

int GsdmlDataReader::tag_attribute(const char* name, const char* value) {
  const std::string_view attribute = name;
  // The attribute lists call this with each name and field they know, and only the matching field
  // is scanned. A name that matches none is ignored.
  const auto fill = [&](std::string_view field_name, auto& field) {
    if (field_name == attribute) scan(value, field);
  };

  // These two elements have no object on the stack, so they must be handled before the test for a
  // missing one.
  if (current_tag == gsdmldata_eTag_PnDevice) {
    if (attribute == "GsdmlFile") return read_gsdml_file(value);
    device_attributes(*data, fill);
  } else if (current_tag == gsdmldata_eTag_NetworkSettings) {
    network_attributes(*data, fill);
  } else if (get_object_stack(current_tag) == nullptr) {
    return kGoOn;
  } else if (auto* slot = innermost<GsdmlSlotData>(gsdmldata_eTag_Slot)) {
    slot_attributes(*slot, fill);
  } else if (auto* subslot = innermost<GsdmlSubslotData>(gsdmldata_eTag_Subslot)) {
    subslot_attributes(*subslot, fill);
  } else if (auto* record = innermost<GsdmlDataRecord>(gsdmldata_eTag_DataRecord)) {
    // These two are handled apart from the list because they can stop the reading and depend on
    // each other.
    if (attribute == "DataLength") return read_data_length(*record, value);
    if (attribute == "Data") return read_data(*record, value);
    record_attributes(*record, fill);
  } else if (auto* iocr = innermost<GsdmlIOCRData>(gsdmldata_eTag_IOCR)) {
    iocr_attributes(*iocr, fill);
  } else if (auto* diagnosis = innermost<GsdmlChannelDiag>(gsdmldata_eTag_ChannelDiag)) {
    diagnosis_attributes(*diagnosis, fill);
  }
  return kGoOn;
}

}  // namespace

// The reader writes straight into this object, which is why the elements read before a failure
// remain.
int GsdmlDeviceData::read(const char* filename, int new_filename) {
  GsdmlDataReader reader(this);
  reader.new_filename = new_filename;
  return co_xml_parser(&reader).read(filename);
}

std::optional<std::string> device_file_name(orv_tOid device) {
  const char* directory = std::getenv("orvp_load");
  // A string must not be built from a null pointer.
  if (directory == nullptr) return std::nullopt;

  orv_tString40 identity = "";
  return std::string(directory) + "/orv_pn_" + cdh_ObjidToFnString(identity, device) + ".xml";
}

}  // namespace orv::profinet
