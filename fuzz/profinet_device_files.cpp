// The XML files that configure a PROFINET device, and what the controller writes back of them.

#include <fstream>
#include <sstream>

#include "drivers/profinet/device_file.h"
#include "fuzz/input.h"

namespace {

using orv::profinet::GsdmlDeviceData;

/// What `print` wrote; nothing if it refused.
std::string printed(const GsdmlDeviceData& device) {
  const fuzz::InputFile file({});
  if (device.print(file.path()) == 0) return {};

  std::ostringstream text;
  text << std::ifstream(file.path()).rdbuf();
  return text.str();
}

}  // namespace

/// A file that has been written reads back as the same configuration.
void fuzz::run(orv::ByteView input) {
  GsdmlDeviceData device;
  device.read(InputFile(input).path(), 0);
  const std::string text = printed(device);
  if (text.empty()) return;

  GsdmlDeviceData again;
  again.read(InputFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).path(), 0);
  expect(printed(again) == text);
}
