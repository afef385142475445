// The fixture of the Ixar tests: one rack of either kind, named "Rack", with its fake behind it.
#pragma once

#include <gmock/gmock.h>

#include "base/text.h"
#include "standin/classes/ixar.h"
#include "tests/drivers/ixar/fake_qbus.h"
#include "tests/drivers/ixar/fake_rack.h"
#include "tests/support/io_test.h"

namespace test {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

class IxarTest : public IoTest {
 protected:
  IxarTest() { standin::define_ixar_classes(plant.classes); }

  void add_local_rack() { add_unit<orv_sClass_Rack_IXAR>("Node-Rack"); }

  void add_remote_rack() {
    rack = add_unit<orv_sClass_Ixar_RemoteRack>("Node-Rack");
    orv::copy_text(rack->Address, "127.0.0.1");
    rack->RemotePort = far_end.port();
  }

  template <class Body>
  standin::Object<Body> add_card(orv_tUInt32 address = 0x8100, const std::string& name = "Card") {
    const auto card = add_unit<Body>("Node-Rack-" + name);
    card->RegAddress = address;
    return card;
  }

  /// A channel object below a card. An analog one is scaled so that its raw value is its actual value.
  template <class Kind>
  Kind add_channel(int number, const std::string& card = "Card") {
    const std::string name = "Node-Rack-" + card + "-Ch" + std::to_string(number);
    return unscaled(add_point<Kind>(name, orv_eDataRepEnum_Int16, number));
  }

  /// The same for a channel in a card's body.
  template <class Kind, class Body, class Channel>
  Kind connect_channel(const standin::Object<Body>& card, const Channel& channel) {
    return unscaled(connect_point<Kind>(card.part(channel)));
  }

  /// Builds the context, and forgets what that logged and moved on the bus.
  void begin(float scan_time = kScanTime) {
    ASSERT_EQ(init_io(scan_time), IO__SUCCESS);
    log.clear();
    bus.transfers();
  }

  /// The transfers of one scan on the local rack.
  std::string scanned() {
    EXPECT_EQ(scan(), IO__SUCCESS);
    return bus.transfers();
  }

  /// Scans, each answered by the remote rack. Returns the last one's write request and read request.
  std::vector<Bytes> exchange(int scans = 1) {
    std::vector<Bytes> requests;
    for (int i = 0; i < scans; ++i) {
      far_end.serve();
      EXPECT_EQ(scan(), IO__SUCCESS);
      requests = far_end.serve();
    }
    return requests;
  }

  FakeQbus bus;
  FakeRack far_end;
  standin::Object<orv_sClass_Ixar_RemoteRack> rack;

 private:
  template <class Kind>
  static Kind unscaled(Kind point) {
    constexpr float kFullScale = 30000;
    if constexpr (requires { point.channel->ActValRangeHigh; }) scale(*point.channel, kFullScale, kFullScale);
    return point;
  }
};

}  // namespace test
