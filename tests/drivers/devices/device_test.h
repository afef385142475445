// The fixture of the device drivers' tests.
#pragma once

#include <fstream>
#include <sstream>

#include <gmock/gmock.h>

#include "base/text.h"
#include "drivers/devices/device_files.h"
#include "standin/classes/devices.h"
#include "tests/support/bytes.h"
#include "tests/support/io_test.h"

namespace test {

/// Opens every path below a directory of the test, so that no real device is reached.
class RootedFiles : public orv::devices::DeviceFiles {
 public:
  explicit RootedFiles(std::string root) : root_(std::move(root)) {}

  orv::Descriptor open(const std::string& path, int flags) override { return DeviceFiles::open(root_ + path, flags); }

  /// Makes the file and its directories. One that exists is rewritten in place, as a driver may hold it open.
  void put(const std::string& path, std::string_view text = {}) const {
    std::filesystem::create_directories(real(path).parent_path());
    std::ofstream(real(path)) << text;
  }

  std::string get(const std::string& path) const {
    std::ostringstream text;
    text << std::ifstream(real(path)).rdbuf();
    return text.str();
  }

  std::filesystem::path real(const std::string& path) const { return root_ + path; }

 private:
  std::string root_;
  orv::Replacement<DeviceFiles> replacement_{orv::devices::device_files, *this};
};

class DeviceTest : public IoTest {
 protected:
  DeviceTest() { standin::define_devices_classes(plant.classes); }

  /// Adds "Node-Rack-Card", with limits that no test meets by chance.
  template <class Body>
  standin::Object<Body> add_card() {
    const auto card = add_unit<Body>("Node-Rack-Card");
    if constexpr (requires { card->ErrorCount; }) set_limits(*card, 1000, 1000);
    if constexpr (requires { card->Super; }) set_limits(card->Super, 1000, 1000);
    return card;
  }

  /// In the stand-in's rack for the cards that lie in any rack.
  template <class Body>
  standin::Object<Body> add_card_in_plain_rack() {
    plant.add<orv_sClass_BaseIORack>("Node-Rack");
    return add_card<Body>();
  }

  /// Adds the card's next channel.
  template <class Kind>
  Kind add(orv_tUInt16 number = 0, orv_eDataRepEnum representation = orv_eDataRepEnum_Int16) {
    return add_point<Kind>("Node-Rack-Card-Ch" + std::to_string(channels_++), representation, number);
  }

  static void set_limits(auto& body, orv_tUInt32 soft, orv_tUInt32 hard) {
    body.ErrorSoftLimit = soft;
    body.ErrorHardLimit = hard;
  }

  int soft_limit_warnings() const { return log.count("W IO Card ErrorSoftLimit reached, 'Plant:Node-Rack-Card'"); }

  bool stopped_at_hard_limit() const {
    return emergency_break() && log.contains("E IO Card ErrorHardLimit reached 'Plant:Node-Rack-Card', IO stopped");
  }

 private:
  int channels_ = 0;
};

}  // namespace test
