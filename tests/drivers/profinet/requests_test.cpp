/*
 * Packs requests from plain values and compares the complete service buffer with one built from
 * the reference, the code and the expected data bytes in hex. The fixture supplies the buffer and
 * a device to which slots are added, and `holds` does the comparison. Downloads get the closest
 * look, because packing them drops, fills in and limits parts of the device.
 */
#include "drivers/profinet/requests.h"

#include <gtest/gtest.h>

#include "base/text.h"
#include "tests/drivers/profinet/blocks.h"

namespace orv::profinet {
namespace {

using namespace test::profinet;
using test::Bytes;

// These 16 bytes are the same in each expected download, whether it is for a device or for the
// controller's own station.
const Bytes kAlarmRelation = hex("0100 0001 0003 00000000 00c8 c000 a000");

class Requests : public testing::Test {
 protected:
  // Fills the buffer with a pattern, so that a byte which a packer leaves unset shows up as a
  // difference.
  Requests() { std::memset(&req, 0xEE, sizeof req); }

  /// Whether the buffer holds `expected`, and nothing else.
  testing::AssertionResult holds(const Service& expected) {
    const Bytes found = content_of(req);
    const Bytes wanted = channel_buffer({expected});
    const auto [left, right] = std::ranges::mismatch(found, wanted);
    if (left == found.end()) return testing::AssertionSuccess();
    // The request's data begins at offset 118, so a negative position means a byte of the header.
    // The unary plus prints bytes as numbers instead of characters.
    return testing::AssertionFailure() << "data byte " << left - found.begin() - 118 << " is " << +*left << ", not "
                                       << +*right;
  }

  // Slots are numbered in the order they are added, and the number is repeated in the identifier,
  // which makes them easy to find in the expected bytes. The reference is valid until the next
  // slot is added.
  GsdmlSlotData& add_slot(orv_tUInt32 module) {
    const orv_tUInt32 number = device.slot_data.size();
    return device.slot_data.emplace_back(
        GsdmlSlotData{.module_enum_number = module, .module_ident_number = 0xA0000000 + number, .slot_number = number});
  }

  T_PNAK_SERVICE_REQ_RES req;
  GsdmlDeviceData device;
};

TEST_F(Requests, AskForStatesAndAlarms) {
  pack_alarm_ack_req(&req, 0x1234, 2, 7);
  EXPECT_TRUE(holds({7, 0, 0x11, hex("1234 02 00")}));

  pack_get_alarm_req(&req, 0x1234, 7);
  EXPECT_TRUE(holds({7, 0, 0x10, hex("1234")}));

  pack_get_device_state_req(&req, 255);
  EXPECT_TRUE(holds({255, 1, 0, hex("0000")}));
}

TEST_F(Requests, WriteARecord) {
  orv_sClass_PnWriteReq record{0x01020304, 5, 6, 0x8007, 3, {0xA, 0xB, 0xC, 0xD}, 1};
  pack_write_req(&req, 2, &record);
  EXPECT_TRUE(holds({2, 1, 2, hex("0100 01020304 0005 0006 8007 0003 0a0b0c")}));

  // A length of 300 is limited to 0x0100, both in the length field and in the data: the 4 given
  // bytes and 252 zeros make 256.
  record.Length = 300;
  pack_write_req(&req, 2, &record);
  EXPECT_TRUE(holds({2, 1, 2, join({hex("0100 01020304 0005 0006 8007 0100 0a0b0c0d"), Bytes(252)})}));
}

TEST_F(Requests, IdentifyTheController) {
  pack_set_identification_req(&req);
  EXPECT_TRUE(holds({0, 0, 0x31,
                     join({text("PN-IO-CON-OC-Implementation", 50), text("PN-IO-CON-OC       ", 20),
                           text("0700123456789099", 16), hex("0001 003c0056 0000 0000 0000 0101 0000")})}));
}

TEST_F(Requests, ListNameAndAddressStations) {
  // The addresses are held last byte first: {7, 0, 168, 192} is sent as c0a80007, which is
  // 192.168.0.7.
  const PnDeviceInfo station{{7, 0, 168, 192}, {6, 5, 4, 3, 2, 1}, {0, 255, 255, 255}, "pump"};

  pack_set_device_name_req(&req, &station);
  EXPECT_TRUE(holds({0, 3, 1, join({hex("010203040506 0004"), text("pump", 240)})}));

  pack_set_ip_settings_req(&req, &station);
  EXPECT_TRUE(holds({0, 3, 2, hex("010203040506 c0a80007 ffffff00 00000000")}));

  pack_get_los_req(&req);
  EXPECT_TRUE(holds({0, 3, 0, hex("0000")}));
}

TEST_F(Requests, DownloadADevice) {
  device = {.device_name = "valves",
            .ip_address = "192.168.010.7",
            .subnet_mask = "255.255.255.0",
            .device_text = "not sent",
            .vendor_id = 0x2A,
            .device_id = 0x301,
            .version = "2.1",
            .instance = 5,
            .iocr_data = {{1, 0x11, 32, 0, 5, 0}, {2, 0x22, 32, 16, 5, 0}}};
  // The second subslot, 0x8001, is dropped with its record 0x99, and the last two slots are left
  // out because they have no subslots. Three modules and three records remain.
  add_slot(0).subslot_data = {
      {.data_record = {{.data = {1, 2}, .data_length = 2, .index = 0x80, .transfer_sequence = 3}}, .subslot_number = 1},
      {.data_record = {{.index = 0x99}}, .subslot_number = 0x8001, .api = 7}};
  add_slot(1).subslot_data = {{.subslot_number = 1, .submodule_ident_number = 0xB1, .io_input_length = 4},
                              {.data_record = {{.data = {9}, .data_length = 3, .index = 0x81}, {.index = 0x82}},
                               .subslot_number = 2,
                               .submodule_ident_number = 0xB2,
                               .api = 0x13A00,
                               .io_input_length = 1,
                               .io_output_length = 2}};
  add_slot(1).subslot_data = {{.subslot_number = 1, .io_output_length = 6}};
  add_slot(0);
  add_slot(1);

  ASSERT_TRUE(pack_download_req(&req, &device, 3));

  // The field after a submodule's identifier follows from its lengths: 0 without data, 1 with
  // input, 2 with output, 3 with both. Record 0x81 has one byte for a length of 3 and is filled up
  // with zeros.
  const Bytes expected = join({
      hex("c0a80807 ffffff00 00000000"),
      Bytes(64),
      text("valves", 240),
      hex("01 00 0201 00000031 0005 0301 002a  0002 0002 0003 0003"),
      kAlarmRelation,
      hex("0201 0001 00000011 0020 0001 0001 0000 000a 000a ffffffff c000 000000000000 0002 0000 0001"),  // IOCRs
      hex("0201 0002 00000022 0020 0010 0001 0000 000a 000a ffffffff c000 000000000000 0002 0000 0001"),
      hex("00000000 0002 0000 0002"),  // APIs
      hex("00013a00 0001 0001"),
      hex("0201 0000 a0000000 0000 0001  0001 00000000 0000 0000 0000 01 01 0001 0000"),  // Modules
      hex("0201 0001 a0000001 0000 0002  0001 000000b1 0001 0004 0000 01 01 0000"),
      hex("                              0002 000000b2 0003 0001 0002 01 01 0002 0001 0002"),
      hex("0201 0002 a0000002 0000 0001  0001 00000000 0002 0000 0006 01 01 0000"),
      hex("0201 0003 00000000 0080 0002 0102"),  // Records
      hex("0201 0000 00013a00 0081 0003 090000"),
      hex("0201 0000 00013a00 0082 0000"),
  });
  // Each record counts 14 bytes, a header of 12 and the 2-byte reference in its submodule. The
  // final 5 are the data, 2 and 3 bytes.
  EXPECT_EQ(expected.size(), 354U + 2 * 34 + 4 * 2 + 2 * 6 + 3 * 2 + 3 * 12 + 4 * 16 + 3 * 14 + 5);
  EXPECT_TRUE(holds({3, 0, 0x30, expected}));
  // Packing changes the device itself: the dropped subslot is gone, and the reduction ratio 0 has
  // become 1.
  EXPECT_EQ(device.slot_data[0].subslot_data.size(), 1U);
  EXPECT_EQ(device.iocr_data[0].reduction_ratio, 1);
}

TEST_F(Requests, DownloadTheControllersOwnStation) {
  // Reference 0 is treated differently: the device text is sent, cut to 63 characters, the
  // instance goes out as 0, and a slot without subslots is kept. The incomplete address leaves all
  // 12 address bytes zero, and "1.x" becomes 0100.
  device = {.device_name = "host", .ip_address = "10.0.0", .vendor_id = 0x117, .version = "1.x", .instance = 5};
  copy_text(device.device_text, std::string(70, 'e'));
  add_slot(0);

  ASSERT_TRUE(pack_download_req(&req, &device, 0));
  EXPECT_TRUE(holds({0, 0, 0x30,
                     join({Bytes(12), text(std::string(63, 'e'), 64), text("host", 240),
                           hex("00 00 0100 00000000 0000 0000 0117  0000 0000 0001 0000"), kAlarmRelation,
                           hex("0100 0000 a0000000 0000 0000")})}));
}

TEST_F(Requests, RefuseADownloadBeyondTheBuffer) {
  GsdmlDataRecord& record = add_slot(1).subslot_data.emplace_back().data_record.emplace_back();
  // Fills the data exactly: 8074 bytes less the fixed part, one module, one submodule and one
  // record header leave 7678. One byte more is refused, and the entry count of 0 then leaves no
  // request in the buffer.
  record.data_length = 8074 - 354 - 12 - 16 - 14;
  EXPECT_TRUE(pack_download_req(&req, &device, 1));

  ++record.data_length;
  EXPECT_FALSE(pack_download_req(&req, &device, 1));
  EXPECT_EQ(req.NumberEntries, 0);
}

}  // namespace
}  // namespace orv::profinet
