// Writing a device file. The uneven indents are part of the format that stored files have.
#include <concepts>
#include <fstream>
#include <utility>

#include "base/codes.h"
#include "base/files.h"
#include "base/text.h"
#include "base/xml.h"
#include "drivers/profinet/device_attributes.h"
#include "drivers/profinet/device_file.h"

namespace orv::profinet {
namespace {

/// The reader holds a value of 4095 characters, and a byte takes five.
constexpr std::size_t kLongestValue = 4095;
// 4095 / 5 = 819 bytes; one more would need 4100 characters.
constexpr std::size_t kLongestRecord = kLongestValue / 5;

// Builds the whole text in memory, so that an unreadable result is noticed before the file is
// touched. The text only grows, so an object serves for one call of `write`.
class DeviceWriter {
 public:
  explicit DeviceWriter(const GsdmlDeviceData& device) : device_(device) {}

  /// The file's content; none if the reader could not read it back.
  std::optional<std::string> write();

 private:
  void write_slot(const GsdmlSlotData& slot);
  void write_subslot(const GsdmlSubslotData& subslot);
  void write_record(const GsdmlDataRecord& record);
  void write_data(const GsdmlDataRecord& record);

  /// `start` runs up to the first attribute. Each further one has its own line, behind `indent` blanks.
  void begin_tag(std::string_view start, std::size_t indent);

  // Fields of text come here directly, numbers by way of the overload below.
  void attribute(std::string_view name, std::span<const char> field);
  void attribute(std::string_view name, std::integral auto number) { attribute(name, std::to_string(number)); }

  // The callback for the attribute lists, which the reader uses as well; thus both sides agree on
  // the names.
  auto each_attribute() {
    return [this](std::string_view name, const auto& field) { attribute(name, field); };
  }

  const GsdmlDeviceData& device_;
  std::string text_;
  // A line break and the indent of the current tag, put before each attribute but the first.
  std::string next_line_;
  bool is_first_attribute_ = true;
  // Once false, it stays so. The writing goes on to the end, where `write` tests it.
  bool is_readable_ = true;
};

// Has to come before the attributes of each tag, since it resets the line handling. With "  <Slot
// " and 8, the first attribute follows the name and the second starts a new line behind eight
// blanks.
void DeviceWriter::begin_tag(std::string_view start, std::size_t indent) {
  text_ += start;
  next_line_ = '\n' + std::string(indent, ' ');
  is_first_attribute_ = true;
}

void DeviceWriter::attribute(std::string_view name, std::span<const char> field) {
  const std::string_view value = text_of(field);
  if (value.ends_with('\\')) is_readable_ = false;  // It would escape the closing quote.

  // `exchange` reads the flag and clears it in one step, so only the first attribute goes without
  // a new line.
  if (!std::exchange(is_first_attribute_, false)) text_ += next_line_;
  text_.append(name).append("=\"");
  for (const char character : value) {
    // A quote inside the value would end it, so a"b is written as a\"b.
    if (character == '"') text_ += '\\';
    text_ += character;
  }
  text_ += '"';
}

void DeviceWriter::write_data(const GsdmlDataRecord& record) {
  // Reversed bytes are used only if a tool made them; otherwise the normal ones are written
  // despite `byte_order`.
  const bool is_reversed = device_.byte_order != 0 && !record.data_reversed_endianess.empty();
  // A copy, because it is resized below while the record is const.
  std::vector<orv_tUInt8> bytes = is_reversed ? record.data_reversed_endianess : record.data;
  // Tested before the length, so a record without bytes is written whatever its `data_length` is.
  if (bytes.empty()) return attribute("Data", "");

  if (record.data_length > kLongestRecord) {
    is_readable_ = false;
    return;
  }

  // Room for 819 bytes of five characters each and the terminator.
  char octets[kLongestValue + 1];
  // Makes the bytes agree with the "DataLength" already written: two bytes with a `data_length` of
  // 4 get two zeros, and surplus bytes are cut.
  bytes.resize(record.data_length);
  co_xml_parser::data_to_ostring(bytes.data(), bytes.size(), octets, sizeof octets);
  attribute("Data", octets);
}

void DeviceWriter::write_record(const GsdmlDataRecord& record) {
  begin_tag("      <DataRecord ", 9);
  record_attributes(record, each_attribute());
  // Must stand before "Data", because `read_data` converts as many bytes as this gives.
  attribute("DataLength", record.data_length);
  write_data(record);
  text_ += " />\n";
}

// The records are nested between the start and the end tag, since the reader accepts them only
// inside a subslot.
void DeviceWriter::write_subslot(const GsdmlSubslotData& subslot) {
  begin_tag("    <Subslot ", 7);
  subslot_attributes(subslot, each_attribute());
  text_ += " >\n";

  for (const GsdmlDataRecord& record : subslot.data_record) write_record(record);
  text_ += "    </Subslot>\n";
}

void DeviceWriter::write_slot(const GsdmlSlotData& slot) {
  // A slot without a module is written like the others, so that positions survive reading the file
  // back.
  begin_tag("  <Slot ", 8);
  slot_attributes(slot, each_attribute());
  text_ += " >\n";

  for (const GsdmlSubslotData& subslot : slot.subslot_data) write_subslot(subslot);
  text_ += "  </Slot>\n";
}

std::optional<std::string> DeviceWriter::write() {
  begin_tag("<PnDevice ", 2);
  // Written without the directory, which is what `read_gsdml_file` compares with.
  attribute("GsdmlFile", without_directory(text_of(device_.gsdmlfile)));
  device_attributes(device_, each_attribute());
  text_ += ">\n";

  // The start itself ends in a new line and four blanks, so here the first attribute has its own
  // line, too.
  begin_tag("  <NetworkSettings \n    ", 4);
  network_attributes(device_, each_attribute());
  text_ += " />\n";

  for (const GsdmlSlotData& slot : device_.slot_data) write_slot(slot);

  for (const GsdmlIOCRData& iocr : device_.iocr_data) {
    begin_tag("  <IOCR ", 4);
    iocr_attributes(iocr, each_attribute());
    text_ += " />\n";
  }

  for (const GsdmlChannelDiag& diagnosis : device_.channel_diag) {
    begin_tag("      <ChannelDiag ", 9);
    diagnosis_attributes(diagnosis, each_attribute());
    text_ += " />\n";
  }

  text_ += "</PnDevice>\n";
  if (!is_readable_) return std::nullopt;
  return text_;
}

}  // namespace

int GsdmlDeviceData::print(const char* filename) const {
  // Comes before the file is opened, because opening truncates it.
  const std::optional<std::string> text = DeviceWriter(*this).write();
  if (!text) return 0;

  orv_tFileName path;
  dcli_translate_filename(path, filename);
  std::ofstream file(path);
  file << *text;
  // Closing flushes the buffer, so a failed write shows in the state tested below. A file that did
  // not open has failed already.
  file.close();
  return file ? PB__SUCCESS : DCLI__NOFILE;
}

}  // namespace orv::profinet
