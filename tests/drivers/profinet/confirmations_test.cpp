/*
 * Feeds hand-made channel buffers to dispatch_service_con and checks the result, the printed text
 * and what changed in the device records and the plant object. The tests go through `dispatch`,
 * mostly by way of `confirm`, which packs a list of services into one buffer. The records live as
 * long as the test, so a later confirmation meets what an earlier one left. The first tests send
 * well-formed blocks, the later ones errors, cut blocks and lengths that point past the buffer.
 */
#include <gmock/gmock.h>

#include "base/codes.h"
#include "drivers/profinet/service_channel.h"
#include "tests/drivers/profinet/blocks.h"

namespace orv::profinet {
namespace {

using namespace test::profinet;
using test::Bytes;
using testing::ElementsAre;

// The IOCRs have the types 1, 7 and 2.
const Service kDownload{1, 0, 0x30,
                        hex("0042 0003"
                            " 0101 0001 0028 0002  00000000 0001 0001  0001 0001 0005  0001 0002 0009"
                            "                      00003a00 0001 0000  0001 0002 000a"
                            " 0107 0007 0028 0001  00000000 0001 0000  0001 0002 0021"
                            " 0102 0002 0030 0001  00000000 0001 0001  0001 0002 0003  0001 0001 0008")};

// The slots 9, which the device lacks, 1 and 2 differ.
const Service kState{1, 1, 0,
                     hex("0004 00000000 010203040506 0002"
                         " 0001 00000000 0002  0009 00000099 0001 0001  0001 00000077 0007"
                         "                     0001 abcd1234 0002 0001  0002 00000055 0005"
                         " 0001 00000000 0001  0002 00000022 0003 0000")};

// The nonzero fields differ from each other, so two that are mixed up would show. The length of
// the data, 0002, stands at byte 24.
const Service kAlarm{1, 0, 0x10, hex("0042 02 01 0003 00000000 0004 0005 00000006 00000007 0008 0002 aabb")};

// After the count, a station takes 26 bytes up to and including the length of its name, and then
// the name. The second name, with 100 characters, is longer than the record keeps.
const Service kStations{
    0, 3, 0,
    join({hex("0002  0102030405f6 c0a80007 ffffff00 00000000 0301 002a 01 00 0004"), text("pump", 4),
          hex("      0a0b0c0d0e0f 0a000001 ff000000 00000000 0001 0002 01 00 0064"), Bytes(100, 'n')})};

// The record at index 0 stands for the controller and the one at index 1 for the device with
// reference 1. Only the latter is given an object here.
class Confirmations : public testing::Test {
 protected:
  Confirmations() {
    device.device_ref = 1;
    device.object = &object;
    // There is no IOCR of type 7, so the one in kDownload finds no match. The layout has slot 1
    // with the subslots 1 and 2, and slot 2 with subslot 1.
    device.iocr_data = {{.type = 1}, {.type = 2}};
    device.module_data = {{.slot_number = 1, .submodule_data = {{.subslot_number = 1}, {.subslot_number = 2}}},
                          {.slot_number = 2, .submodule_data = {{.subslot_number = 1}}}};
  }

  // Each call replaces `printed`, so it holds the output of the last buffer only.
  int dispatch(const Bytes& buffer) {
    testing::internal::CaptureStdout();
    const int result = dispatch_service_con(buffer, &local, &agent);
    printed = testing::internal::GetCapturedStdout();
    return result;
  }

  int confirm(const std::vector<Service>& services) { return dispatch(channel_buffer(services)); }

  /// At least one field that each kind of confirmation sets early.
  auto snapshot() const {
    // The object is compared as raw bytes, so a change to any attribute shows. They are copied
    // because a view would follow the object and always equal itself.
    const ByteView body = bytes_of(object);
    return std::tuple(device.alarm_ref, device.iocr_data[0].identifier, device.device_state.load(),
                      device.no_diff_modules, device.module_data[0].state, device.alarm_data.alarm_prio,
                      local.dev_info.size(), Bytes(body.begin(), body.end()));
  }

  io_sAgent agent{};
  io_sAgentLocal local;
  // This reference is still used after the second emplace_back, so it relies on a container that
  // does not move its elements when it grows at the end.
  PnDeviceData& controller = local.device_data.emplace_back();
  PnDeviceData& device = local.device_data.emplace_back();
  orv_sClass_PnDevice object{};
  std::string printed;
};

// Each API in a download lists its data entries first and its status entries second, each entry
// being slot, subslot and offset. A subslot may get its data offset from one API and its status
// offset from another.
TEST_F(Confirmations, DownloadGivesImagesAndOffsets) {
  ASSERT_EQ(confirm({kDownload}), 0);

  EXPECT_EQ(printed, "iocr not found 7 \n");
  EXPECT_EQ(device.alarm_ref, 0x42);
  EXPECT_EQ(device.iocr_data[0].identifier, 0x101);
  // The length 0028 gives 40 zero bytes.
  EXPECT_EQ(device.iocr_data[0].io_data, Bytes(40));
  EXPECT_EQ(device.iocr_data[1].identifier, 0x102);
  EXPECT_EQ(device.iocr_data[1].io_data_length, 48);

  // A missing data offset shows as -1. A status offset that was never given stays 0, so 0 does not
  // tell whether there was an entry.
  const auto offsets = [](const PnSubmoduleData& sub) {
    return std::array<int, 4>{sub.offset_io_in ? *sub.offset_io_in : -1, sub.offset_status_in,
                              sub.offset_io_out ? *sub.offset_io_out : -1, sub.offset_status_out};
  };
  // Type 1 gives subslot 1 the data entry 0005, and type 2 gives it only the status entry 0008.
  EXPECT_THAT(offsets(device.module_data[0].submodule_data[0]), ElementsAre(5, 0, -1, 8));
  // The input status 0009 comes from API 0 and the input data 000a from API 3a00. The output data
  // is at 3; the offset 0021 of the type 7 IOCR must not appear.
  EXPECT_THAT(offsets(device.module_data[0].submodule_data[1]), ElementsAre(10, 9, 3, 0));
  EXPECT_THAT(offsets(device.module_data[1].submodule_data[0]), ElementsAre(-1, 0, -1, 0));
}

// Both IOCRs have type 1 and land in the same record. The first puts subslot 1 at offset 5, the
// second subslot 2; if the old offset survived, two subslots would claim the same bytes.
TEST_F(Confirmations, ASecondIocrOfATypeKeepsNoOffsetOfTheFirst) {
  ASSERT_EQ(confirm({{1, 0, 0x38,
                      hex("0042 0002  0101 0001 0028 0001 00000000 0001 0000 0001 0001 0005"
                          "           0103 0001 0028 0001 00000000 0001 0000 0001 0002 0005")}}),
            0);

  EXPECT_EQ(device.iocr_data[0].identifier, 0x103);
  EXPECT_EQ(device.module_data[0].submodule_data[0].offset_io_in, std::nullopt);
  EXPECT_EQ(device.module_data[0].submodule_data[1].offset_io_in, 5);
}

// Once lay_out has run, a download is refused as a whole, because replacing the buffers would pull
// them away from a scan that uses them.
TEST_F(Confirmations, ALateDownloadLeavesTheScansBuffersAlone) {
  ASSERT_TRUE(lay_out(device));
  EXPECT_EQ(confirm({kDownload}), -1);
  EXPECT_TRUE(device.iocr_data[0].io_data.empty());
}

TEST_F(Confirmations, StateShowsTheFirstDifference) {
  const auto shown = [&] {
    return std::array<unsigned, 5>{object.State, object.NoDiffModules, object.ErrSlotNumber, object.ErrModuleState,
                                   object.PhysIdentNumber};
  };

  // Slot 9 comes first in the block but is passed over, so the object shows slot 1 with state 2.
  // Slot 2 differs as well and only reaches its own record.
  ASSERT_EQ(confirm({kState}), 0);
  EXPECT_TRUE(device.is_running());
  EXPECT_EQ(object.Status, PB__NORMAL);
  EXPECT_THAT(shown(), ElementsAre(4, 2, 1, 2, 0x1234));
  // The record keeps all 32 bits, the object just the low half, 0x1234.
  EXPECT_EQ(device.module_data[0].phys_ident_number, 0xabcd1234);
  EXPECT_EQ(device.module_data[0].submodule_data[0].state, 0);
  EXPECT_EQ(device.module_data[0].submodule_data[1].state, 5);
  EXPECT_EQ(device.module_data[0].submodule_data[1].phys_ident_number, 0x55U);
  EXPECT_EQ(device.module_data[1].state, 3);

  // A state without differences must also clear the fields that the previous one filled.
  ASSERT_EQ(confirm({{1, 1, 0, hex("0002 00000000 010203040506 0000")}}), 0);
  EXPECT_EQ(object.Status, PB__NOCONN);
  EXPECT_THAT(shown(), ElementsAre(2, 0, 0, 0, 0));

  // Reference 0 addresses the controller, so the object keeps state 2 from the step before.
  ASSERT_EQ(confirm({{0, 1, 0, kState.data}}), 0);
  EXPECT_EQ(controller.device_state, 4);
  EXPECT_EQ(object.State, 2U);
}

TEST_F(Confirmations, AlarmGoesToTheDeviceWithItsReference) {
  // No record has the alarm reference 0x42 yet. The alarm is dropped, and the result is still 0.
  ASSERT_EQ(confirm({kAlarm}), 0);
  EXPECT_EQ(object.Alarm.Type, 0);

  device.alarm_ref = 0x42;
  ASSERT_EQ(confirm({kAlarm}), 0);
  const orv_sClass_PnAlarm& alarm = object.Alarm;
  EXPECT_THAT((std::vector<unsigned>{alarm.Remaining, alarm.Prio, alarm.Type, alarm.SlotNumber, alarm.SubslotNumber,
                                     alarm.ModuleIdentNumber, alarm.SubmoduleIdentNumber, alarm.Specifier,
                                     alarm.ManuSpecLength, alarm.Data[0], alarm.Data[1], alarm.Data[2]}),
              ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 2, 0xaa, 0xbb, 0));
  EXPECT_EQ(printed,
            "Alarm prio           2\r\n      remaining      1\r\n      type           3\r\n      slot           4\r\n"
            "      subslot        5\r\n      module_id      6\r\n      submodule_id   7\r\n      spec           8\r\n");

  // The 2 bytes of the reference and 22 zeros put the length at byte 24. It is reported as sent,
  // 300, while the untouched WriteReq shows that the data did not spill into it.
  ASSERT_EQ(confirm({{1, 0, 0x10, join({hex("0042"), Bytes(22), be16(300), Bytes(300, 0x77)})}}), 0);
  EXPECT_EQ(alarm.ManuSpecLength, 300);
  EXPECT_EQ(alarm.Data[199], 0x77);
  EXPECT_EQ(object.WriteReq.Api, 0U);
}

TEST_F(Confirmations, StationsAreListed) {
  ASSERT_EQ(confirm({kStations}), 0);

  EXPECT_EQ(printed, "no: 2            mac: 1:2:3:4:5:f6\r\nno: 2            mac: a:b:c:d:e:f\r\n");
  ASSERT_EQ(local.dev_info.size(), 2U);
  const PnDeviceInfo& pump = local.dev_info[0];
  // Addresses are stored with their last byte first, but the MAC is printed in the order it was
  // sent.
  EXPECT_THAT(pump.macaddress, ElementsAre(0xf6, 5, 4, 3, 2, 1));
  EXPECT_THAT(pump.ipaddress, ElementsAre(7, 0, 168, 192));
  EXPECT_THAT(pump.subnetmask, ElementsAre(0, 0, 0, 0));
  EXPECT_EQ(std::tie(pump.deviceid, pump.vendorid), std::tuple(0x301, 0x2a));
  EXPECT_STREQ(pump.devname, "pump");
  // The name is cut to 79 characters.
  EXPECT_EQ(local.dev_info[1].devname, std::string(79, 'n'));

  ASSERT_EQ(confirm({{0, 3, 0, hex("0000")}}), 0);
  EXPECT_EQ(printed, "0\r\n");
}

TEST_F(Confirmations, ThoseThatAreNotUsedChangeNothing) {
  const Bytes error = hex("01 02 10 ff");
  const auto block = [](const std::string& service) {
    return "channel 0: " + service +
           ".con [-] (1)\r\n"
           "            code       : 1 (0x01)\r\n            detail     : 2 (0x02)\r\n"
           "            add. detail: 16 (0x10)\r\n            area       : 255 (0xff)\r\n";
  };
  // A result of 1 carries the four error bytes, which are printed when the service has a printer.
  // The result 4 means that no unpacker ran, and -1 that one refused: a short error block, the
  // result 2 or the unknown reference 2.
  const struct {
    Service service;
    int result;
    std::string printed;
  } cases[] = {
      {{1, 0, 0x30, error, 1}, -1, block("download")},
      {{1, 1, 0, error, 1}, -1, block("get_device_state")},
      {{1, 1, 5, error, 1}, -1, block("write")},
      {{1, 0, 0x10, error, 1}, -1, block("get_los")},
      {{1, 3, 0, error, 1}, -1, block("get_los")},
      {{1, 3, 2, error, 1}, 4, block("get_los")},
      {{1, 1, 2, hex("01 02 10"), 1}, -1, ""},
      {{1, 1, 0, kState.data, 2}, -1, ""},
      {{2, 1, 0, kState.data}, -1, ""},
      {{2, 0, 0x30, kDownload.data}, -1, ""},
      {{1, 0, 0x11, error, 1}, 4, ""},
      {{1, 3, 1, {}}, 4, ""},
      {{1, 2, 0, kState.data}, 4, ""},
      {{1, 1, 0x2a, {}}, 4, "channel 0: unhandled service confirmation [0x2a]\r\n"},
      {{1, 3, 0x10, {}}, 4, "channel 0: unhandled service confirmation [0x10]\r\n"},
  };

  // Taken once, so a change made by any row also fails the rows after it.
  const auto before = snapshot();
  for (const auto& c : cases) {
    // `c` must be a reference into the array, or the subtraction would not give the row number.
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(confirm({c.service}), c.result);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(snapshot(), before);
  }
}

// A refused service does not stop those behind it, and a code without an unpacker leaves the
// result as it was. The first buffer therefore ends at 0 from the last write, the second at -1
// from the failed one.
TEST_F(Confirmations, TheLastUnpackerOfABufferGivesTheResult) {
  const Service failed_write{1, 1, 2, {}, 2};
  const Service acknowledged{1, 0, 0x11, {}};

  EXPECT_EQ(confirm({failed_write, kDownload, kAlarm, {1, 1, 2, {}}, acknowledged}), 0);
  EXPECT_EQ(object.Alarm.Type, 3);

  EXPECT_EQ(confirm({kState, failed_write, acknowledged}), -1);
  EXPECT_EQ(object.State, 4U);
}

TEST_F(Confirmations, DamagedBlocksChangeNothing) {
  // Without this the alarm would find no device and give 0 however damaged it was.
  device.alarm_ref = 0x42;
  const auto before = snapshot();
  const auto expect_refusal = [&](const Service& service) {
    EXPECT_EQ(confirm({service}), -1) << testing::PrintToString(service.data);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(snapshot(), before);
  };

  // `counts_at` holds the byte offsets of 16-bit counts and lengths. In kDownload these are the
  // number of IOCRs at 2, of APIs at 10, and of data and status entries at 16 and 18.
  const struct {
    const Service& whole;
    std::vector<std::size_t> counts_at;
  } cases[] = {{kDownload, {2, 10, 16, 18}}, {kState, {12, 14, 20, 30}}, {kAlarm, {24}}, {kStations, {0, 26}}};

  for (const auto& c : cases) {
    // Tries every shorter length down to 0. The entry's own length shrinks along with the data, so
    // only the unpacker can notice that something is missing.
    for (Service cut = c.whole; !cut.data.empty();) {
      cut.data.pop_back();
      expect_refusal(cut);
    }
    for (const std::size_t at : c.counts_at) {
      Service inflated = c.whole;
      inflated.data[at] = inflated.data[at + 1] = 0xFF;
      expect_refusal(inflated);
    }
  }
}

TEST_F(Confirmations, NothingOutsideTheBufferIsRead) {
  // Each service takes 12 bytes of header and 28 of data, 40 in all. With 52 of them the table of
  // offsets is full: 2 + 52 * 2 = 104 + 2 = 106 bytes.
  const auto altered = [](std::size_t at, unsigned value) {
    Bytes buffer = channel_buffer(std::vector<Service>(52, {0, 3, 0, join({hex("0001"), Bytes(26)})}));
    std::ranges::copy(le16(value), buffer.begin() + at);
    return buffer;
  };
  constexpr std::size_t kLastOffset = 2 + 51 * 2;
  constexpr std::size_t kLastLength = 106 + 51 * 40 + 10;

  // The count claims 65535 services, but only the 52 that the table has room for are served.
  EXPECT_EQ(dispatch(altered(0, 0xFFFF)), 0);
  EXPECT_EQ(local.dev_info.size(), 52U);

  // Leaves 11 bytes for a header of 12.
  EXPECT_EQ(dispatch(altered(kLastOffset, 8086 - 11)), -1);
  EXPECT_EQ(dispatch(altered(kLastOffset, 0xFFFF)), -1);
  // One byte more than the 6034 that remain behind the last header.
  EXPECT_EQ(dispatch(altered(kLastLength, 8086 - 51 * 40 - 12 + 1)), -1);
  // In each of the three refused buffers the 51 services ahead of the last were still served.
  EXPECT_EQ(local.dev_info.size(), 52U + 3 * 51);
}

}  // namespace
}  // namespace orv::profinet
