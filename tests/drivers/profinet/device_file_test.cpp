/*
 * Writes XML text to a file in the test's directory, has a device description read it, and
 * compares the fields, status and printed messages; other cases go the opposite way and inspect
 * the text that `print` writes. The fixture holds one path and one `device`: `read` fills the
 * device from text, `written` returns the file, and `outline` folds slots, subslots and records
 * into a short string. The device lives through a whole test, so a later step sees what an earlier
 * one stored unless the device is reset.
 */
#include "drivers/profinet/device_file.h"

#include <fstream>
#include <numeric>

#include <gmock/gmock.h>

#include "base/codes.h"
#include "base/text.h"
#include "tests/support/bytes.h"
#include "tests/support/isolated_test.h"

namespace orv::profinet {
namespace {

using test::Bytes;
using testing::ElementsAre;
using testing::HasSubstr;

// Must match the output of `print` byte for byte, since `WritesWhatItHasRead` compares the two;
// attribute order, indentation and line ends all count. The ordinary literal in the middle holds a
// space before the line end, which would be invisible inside the raw string.
constexpr char kWholeFile[] = R"(<PnDevice GsdmlFile="valves.xml"
  DeviceNumber="-3"
  DeviceText="Valve island"
  VendorId="42"
  DeviceId="769"
  Version="2.1"
  ByteOrder="1"
  Instance="5">
  <NetworkSettings)"
                              " \n"
                              R"(    DeviceName="valves"
    IP_Address="192.168.0.7"
    SubnetMask="255.255.255.0"
    MAC_Address="00:01:02:03:04:05" />
  <Slot ModuleEnumNumber="2"
        ModuleIdentNumber="4000000000"
        ModuleClass="4194762888"
        ModuleText="8 valves"
        SlotNumber="1"
        DapFixedInSlot="6" >
    <Subslot SubslotNumber="7"
       SubmoduleEnumNumber="8"
       SubmoduleIdentNumber="9"
       API="14848"
       IOInputLength="10"
       IOOutputLength="11" >
      <DataRecord Index="128"
         TransferSequence="12"
         DataLength="3"
         Data="0x01,0x2a,0xff" />
      <DataRecord Index="129"
         TransferSequence="0"
         DataLength="0"
         Data="" />
    </Subslot>
  </Slot>
  <IOCR Type="2"
    Properties="13"
    SendClockFactor="32"
    ReductionRatio="16"
    Phase="14"
    API="15" />
      <ChannelDiag ErrorType="17"
         Name="Short circuit"
         Help="Check the coil" />
</PnDevice>
)";

class DeviceFile : public test::IsolatedTest {
 protected:
  // The stream is a temporary that is destroyed at the end of its statement, so the text is
  // flushed and the file closed before the device opens it. Earlier content of the file is
  // replaced, but the device is not reset here.
  int read(const std::string& content, int new_filename = 0) {
    std::ofstream(path) << content;
    return device.read(path.c_str(), new_filename);
  }

  // Stream buffer iterators skip no whitespace, so the result is the exact content. A file that
  // cannot be opened gives an empty string.
  std::string written() const {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  // Adds a new slot with one subslot and one record on each call. The bytes count up from 0 and
  // start again after 255. The reference points into nested vectors, so it is lost when
  // `slot_data` grows or the device is reassigned.
  GsdmlDataRecord& add_record(std::size_t length) {
    GsdmlDataRecord& record = device.slot_data.emplace_back().subslot_data.emplace_back().data_record.emplace_back();
    record.data_length = length;
    record.data.resize(length);
    std::iota(record.data.begin(), record.data.end(), 0);
    return record;
  }

  /// "1[2(7 8)]" is slot 1 with subslot 2, which has the records 7 and 8.
  std::string outline() const {
    std::string text;
    for (const GsdmlSlotData& slot : device.slot_data) {
      text += std::to_string(slot.slot_number) + '[';
      for (const GsdmlSubslotData& subslot : slot.subslot_data) {
        text += std::to_string(subslot.subslot_number) + '(';
        for (const GsdmlDataRecord& record : subslot.data_record) {
          // `text` is not empty here, because the bracket was appended just before the loop. The
          // first record follows the bracket directly and later ones get a space, which gives
          // "(128 129)".
          text += (text.back() == '(' ? "" : " ") + std::to_string(record.index);
        }
        text += ')';
      }
      text += ']';
    }
    return text;
  }

  const std::string path = path_of("device.xml");
  GsdmlDeviceData device;
};

TEST_F(DeviceFile, ReadsEveryAttributeIntoItsField) {
  // The XML declaration in front is not part of `kWholeFile`, so this also shows that the reader
  // passes over it.
  ASSERT_EQ(read(std::string("<?xml version=\"1.0\"?>\n") + kWholeFile), DCLI__SUCCESS);

  EXPECT_THAT(
      (std::vector<std::string>{device.gsdmlfile, device.device_text, device.version, device.device_name,
                                device.ip_address, device.subnet_mask, device.mac_address}),
      ElementsAre("valves.xml", "Valve island", "2.1", "valves", "192.168.0.7", "255.255.255.0", "00:01:02:03:04:05"));
  EXPECT_EQ(std::tie(device.device_num, device.vendor_id, device.device_id, device.byte_order, device.instance),
            std::tuple(-3, 42, 769, 1, 5));
  ASSERT_EQ(outline(), "1[7(128 129)]");

  const GsdmlSlotData& slot = device.slot_data[0];
  // 4000000000 is above 2147483647, so it survives only in an unsigned 32-bit conversion. The
  // class 4194762888 from the file is 0xfa070088 here, just as the API 14848 below is 0x3A00.
  EXPECT_EQ(std::tie(slot.module_enum_number, slot.module_ident_number, slot.module_class, slot.dap_fixed_slot),
            std::tuple(2U, 4000000000U, 0xfa070088U, 6U));
  EXPECT_STREQ(slot.module_text, "8 valves");

  const GsdmlSubslotData& sub = slot.subslot_data[0];
  EXPECT_EQ(std::tie(sub.submodule_enum_number, sub.submodule_ident_number, sub.api, sub.io_input_length,
                     sub.io_output_length),
            std::tuple(8U, 9U, 0x3A00U, 10U, 11U));
  EXPECT_EQ(sub.data_record[0].transfer_sequence, 12);
  EXPECT_EQ(sub.data_record[0].data, (Bytes{1, 42, 255}));

  // `at` throws on an empty list, so a missing element fails the test instead of reading outside
  // the vector.
  const GsdmlIOCRData& iocr = device.iocr_data.at(0);
  EXPECT_EQ(std::tie(iocr.type, iocr.properties, iocr.send_clock_factor, iocr.reduction_ratio, iocr.phase, iocr.api),
            std::tuple(2, 13U, 32, 16, 14U, 15U));
  EXPECT_EQ(device.channel_diag.at(0).error_type, 17);
  EXPECT_STREQ(device.channel_diag[0].name, "Short circuit");
  EXPECT_STREQ(device.channel_diag[0].help, "Check the coil");
}

TEST_F(DeviceFile, WritesWhatItHasRead) {
  // The device names its description with a directory, the file without one. Reading has to accept
  // the two as the same, and the text written afterwards has the bare name again.
  copy_text(device.gsdmlfile, "/some/where/valves.xml");
  ASSERT_EQ(read(kWholeFile), DCLI__SUCCESS);

  // Without the removal, the file left by `read` would already hold the expected text, and the
  // comparison would pass even if `print` wrote nothing.
  std::filesystem::remove(path);
  // `print` is given the variable's name in the path and has to expand it to the test's directory,
  // where `written` looks.
  const standin::ScopedVariable load_directory("orvp_load", directory().c_str());
  ASSERT_EQ(device.print("$orvp_load/device.xml"), PB__SUCCESS);
  EXPECT_EQ(written(), kWholeFile);
}

TEST_F(DeviceFile, KeepsLongRecordsAndQuotes) {
  // Written as 0x00,0x01 and so on, 819 bytes take 819 * 4 + 818 = 4094 characters. One byte more
  // is refused, as `ReportsWhatItCannotWrite` shows.
  const Bytes bytes = add_record(819).data;
  // Holds a bare quote, a backslash before a quote, angle brackets and an entity. All must come
  // back unchanged, so "&amp;" stays five characters and is not turned into an ampersand.
  copy_text(device.device_text, R"(a 19" rack \" <b> &amp;)");
  ASSERT_EQ(device.print(path.c_str()), PB__SUCCESS);

  GsdmlDeviceData copy;
  ASSERT_EQ(copy.read(path.c_str(), 0), DCLI__SUCCESS);
  EXPECT_STREQ(copy.device_text, device.device_text);
  EXPECT_EQ(copy.slot_data.at(0).subslot_data.at(0).data_record.at(0).data, bytes);
}

TEST_F(DeviceFile, WritesReversedBytesOnlyForADeviceThatWantsThem) {
  GsdmlDataRecord& record = add_record(2);
  record.data_reversed_endianess = {1, 0};
  // The length now exceeds both arrays, which have two bytes each. The third byte is written as
  // 0x00 in either order.
  record.data_length = 3;

  device.print(path.c_str());
  EXPECT_THAT(written(), HasSubstr("Data=\"0x00,0x01,0x00\""));

  device.byte_order = 1;
  device.print(path.c_str());
  EXPECT_THAT(written(), HasSubstr("Data=\"0x01,0x00,0x00\""));
}

TEST_F(DeviceFile, ReportsWhatItCannotWrite) {
  EXPECT_EQ(device.print(path_of("no/such/directory").c_str()), DCLI__NOFILE);
  // This device can be opened, but writing to it fails for lack of space, so the error shows up
  // later than for the path above.
  EXPECT_EQ(device.print("/dev/full"), DCLI__NOFILE);

  std::ofstream(path) << "untouched";
  // The text ends in a single backslash, which would stand right before the closing quote of the
  // attribute.
  copy_text(device.device_name, "ends in \\");
  EXPECT_EQ(device.print(path.c_str()), 0);

  device = {};
  add_record(820);
  EXPECT_EQ(device.print(path.c_str()), 0);
  // Covers both refusals above: the check has to come before the file is opened for writing, or
  // its old content would be gone.
  EXPECT_EQ(written(), "untouched");
}

TEST_F(DeviceFile, SkipsOrStopsAtWhatIsWrong) {
  const std::string slot = R"(<Slot SlotNumber="1">)";
  const std::string subslot = slot + R"(<Subslot SubslotNumber="2">)";
  // Elements left open at the end of the text are accepted. A misplaced element is skipped with
  // its children, and reading goes on: record 3 after the nested subslot 9 still lands in subslot
  // 2. A status of 0 keeps what was read so far. In the 65536 case the record already exists when
  // its length is refused, and its index comes later in the tag, hence "3 0". 4294967297 is 2^32 +
  // 1, which would pass as 1 if it were cut to 32 bits.
  const struct {
    std::string content;
    int status;
    const char* printed;
    const char* outline;
  } cases[] = {
      {R"(<Slot SlotNumber="1" Colour="red"/><Slot SlotNumber="2" SlotNumber="x"/>)", DCLI__SUCCESS, "", "1[]2[]"},
      {slot + R"(</Slot><slot/><Slot SlotNumber="2"/>)", 0, "XML-Parser: Unknown tag: slot\n", "1[]"},
      {slot + "</Module>", 0, "XML-Parser: Tag/EndTag mismach: Module\n", "1[]"},
      {R"(<Subslot SubslotNumber="9"/>)" + subslot, DCLI__SUCCESS, "XML-Parser: Subslot outside slot", "1[2()]"},
      {slot + R"(<DataRecord Index="9"/><Subslot SubslotNumber="2"/>)", DCLI__SUCCESS,
       "XML-Parser: RecordData outside subslot", "1[2()]"},
      {subslot + R"(<Subslot SubslotNumber="9"><DataRecord Index="9"/></Subslot><DataRecord Index="3"/>)",
       DCLI__SUCCESS, "XML-Parser: Subslot outside slotXML-Parser: RecordData outside subslot", "1[2(3)]"},
      {subslot + R"(<DataRecord Index="3"><DataRecord Index="9"/></DataRecord><DataRecord Index="4"/>)", DCLI__SUCCESS,
       "XML-Parser: RecordData outside subslot", "1[2(3 4)]"},
      {subslot + R"(<DataRecord DataLength="65535" Index="3"/><DataRecord DataLength="65536" Index="4"/>)", 0, "",
       "1[2(3 0)]"},
      {subslot + R"(<DataRecord DataLength="4294967297" Index="3"/>)", 0, "", "1[2(0)]"},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    // Starts from an empty device, so that the outline shows nothing from the case before.
    device = {};
    testing::internal::CaptureStdout();
    // The status is stored first and checked after the capture has ended, so a failure message
    // cannot get into the captured text.
    const int status = read(c.content);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(outline(), c.outline);
  }
  EXPECT_EQ(device.read(path_of("missing.xml").c_str(), 0), DCLI__NOFILE);
}

TEST_F(DeviceFile, FitsTextsAndDataToTheirFields) {
  // The four records differ in how data and length fit together: data before its length is dropped
  // and leaves zeros, missing data gives zeros, surplus values are cut, and absent ones are filled
  // with zero.
  ASSERT_EQ(read(R"(<PnDevice Version="0123456789012345678901"><Slot><Subslot>
                    <DataRecord Data="1,2" DataLength="2"/> <DataRecord DataLength="2"/>
                    <DataRecord DataLength="2" Data="1,2,3"/> <DataRecord DataLength="2" Data="1"/>)"),
            DCLI__SUCCESS);

  // Of the 22 characters given, 19 remain.
  EXPECT_STREQ(device.version, "0123456789012345678");
  std::vector<Bytes> data;
  for (const auto& record : device.slot_data.at(0).subslot_data.at(0).data_record) data.push_back(record.data);
  EXPECT_THAT(data, ElementsAre(Bytes{0, 0}, Bytes{0, 0}, Bytes{1, 2}, Bytes{1, 0}));
}

TEST_F(DeviceFile, RefusesAFileMadeFromAnotherDescription) {
  copy_text(device.gsdmlfile, "/gsdml/dev.xml");
  EXPECT_EQ(read(R"(<PnDevice GsdmlFile="other.xml" VendorId="1"/>)"), PB__GSDMLFILEMISMATCH);
  // The vendor stands in the same tag as the wrong file name, so the comparison must come before
  // any other attribute is stored.
  EXPECT_EQ(device.vendor_id, 0);

  // With the second argument set, the other name is accepted and the values are read, yet the
  // device keeps its own file name.
  EXPECT_EQ(read(R"(<PnDevice GsdmlFile="other.xml" VendorId="1"/>)", 1), DCLI__SUCCESS);
  EXPECT_EQ(device.vendor_id, 1);
  EXPECT_STREQ(device.gsdmlfile, "/gsdml/dev.xml");
}

TEST_F(DeviceFile, IsNamedAfterItsObject) {
  const standin::ScopedVariable unset("orvp_load", nullptr);
  EXPECT_EQ(device_file_name({26, 0x00010203}), std::nullopt);

  const standin::ScopedVariable set("orvp_load", "/load");
  // The second number appears as its four bytes in decimal, 0x00010203 giving 000_001_002_003, and
  // the first as eight hex digits, 26 giving 0000001a.
  EXPECT_EQ(device_file_name({26, 0x00010203}), "/load/orv_pn_000_001_002_003_0000001a.xml");
}

TEST_F(DeviceFile, MovesModulesBetweenSlotsThatKeepTheirNumbers) {
  ASSERT_EQ(read(R"(<Slot SlotNumber="0"><Subslot SubslotNumber="5"><DataRecord Index="9"/></Subslot></Slot>
                    <Slot SlotNumber="1"><Subslot SubslotNumber="6"/></Slot>
                    <Slot SlotNumber="2"><Subslot SubslotNumber="7"/></Slot>)"),
            DCLI__SUCCESS);
  device.slot_data[0].module_oid = device.slot_data[1].module_oid = {1, 1};
  device.slot_data[2].slot_idx = 2;
  // The cut or copied slot is static and outlives a device, so it is cleared for the paste that
  // has to fail. Index 3 fails as well, being one past the last of three slots.
  GsdmlDeviceData::paste_slotdata.reset();
  EXPECT_THAT((std::array{device.paste_slot(0), device.copy_slot(3), device.cut_slot(3)}), ElementsAre(0, 0, 0));

  ASSERT_EQ(device.copy_slot(0), PB__SUCCESS);
  ASSERT_EQ(device.cut_slot(0), PB__SUCCESS);
  // Cutting moves the contents of the later slots up by one and leaves the last slot empty, while
  // the slot numbers stay in place. The object id {1, 1} now in slot 0 came along from slot 1.
  EXPECT_EQ(outline(), "0[6()]1[7()]2[]");
  EXPECT_EQ(device.slot_data[0].module_oid, (orv_tOid{1, 1}));

  EXPECT_EQ(device.paste_slot(3), 0);
  // Pasting moves the contents from that position down, so subslot 7 goes from slot 1 to slot 2.
  // The pasted module has no object id, unlike the slot it was copied from.
  ASSERT_EQ(device.paste_slot(1), PB__SUCCESS);
  EXPECT_EQ(outline(), "0[6()]1[5(9)]2[7()]");
  EXPECT_EQ(device.slot_data[1].module_oid, orv_cNOid);

  // The same copy can be pasted again. At the last position nothing lies below to take subslot 7,
  // so it drops out.
  ASSERT_EQ(device.paste_slot(2), PB__SUCCESS);
  EXPECT_EQ(outline(), "0[6()]1[5(9)]2[5(9)]");
  EXPECT_EQ(device.slot_data[2].slot_idx, 2U);
}

TEST_F(DeviceFile, SetsAndGetsValuesByName) {
  char value[8];
  // Phase belongs to the IOCR entries, and there are none yet, so both setting and getting report
  // 0.
  EXPECT_EQ(device.modify_value("NetworkSettings-Phase", "1"), 0);
  EXPECT_EQ(device.get_value("NetworkSettings-Phase", value, sizeof value), 0);

  device.iocr_data.resize(2);
  int number = 10;
  for (const std::string name :
       {"DeviceName", "IP Address", "Subnet Mask", "MAC Address", "SendClock", "ReductionRatio", "Phase", "API"}) {
    const std::string attribute = "NetworkSettings-" + name;
    EXPECT_EQ(device.modify_value(attribute.c_str(), std::to_string(++number).c_str()), 1) << name;
    EXPECT_EQ(device.get_value(attribute.c_str(), value, sizeof value), 1) << name;
    EXPECT_EQ(value, std::to_string(number));
  }

  EXPECT_EQ(device.modify_value("NetworkSettings-Phase", "soon"), 0);
  // The names use spaces where the file uses underscores, so "IP_Address" is unknown here although
  // "IP Address" works.
  for (const char* name : {"NetworkSettings", "NetworkSettings-IP_Address", "Slot-Phase", ""}) {
    EXPECT_EQ(device.modify_value(name, "1"), 0) << name;
    EXPECT_EQ(device.get_value(name, value, sizeof value), 0) << name;
  }

  // Looks at the second entry, so a value must reach further than the first one.
  const GsdmlIOCRData& last = device.iocr_data[1];
  EXPECT_THAT((std::vector<std::string>{device.device_name, device.ip_address, device.subnet_mask, device.mac_address}),
              ElementsAre("11", "12", "13", "14"));
  EXPECT_EQ(std::tie(last.send_clock_factor, last.reduction_ratio, last.phase, last.api), std::tuple(15, 16, 17U, 18U));

  // A size of 2 leaves room for one character and the terminator, so "11" comes back as "1".
  device.get_value("NetworkSettings-DeviceName", value, 2);
  EXPECT_STREQ(value, "1");
}

}  // namespace
}  // namespace orv::profinet
