// The XML files that configure a PROFINET device, what the controller writes back of them, and what its start-up makes
// of one: the device's modules, the download request, and the clean data.

#include <fstream>
#include <sstream>

#include "drivers/profinet/device_file.h"
#include "drivers/profinet/requests.h"
#include "fuzz/input.h"

namespace {

using namespace orv::profinet;

/// What `print` wrote; nothing if it refused.
std::string printed(const GsdmlDeviceData& device) {
  const fuzz::InputFile file({});
  if (device.print(file.path()) == 0) return {};

  std::ostringstream text;
  text << std::ifstream(file.path()).rdbuf();
  return text.str();
}

/// A file that has been written reads back as the same configuration.
void read_back(const GsdmlDeviceData& device) {
  const std::string text = printed(device);
  if (text.empty()) return;

  GsdmlDeviceData again;
  again.read(fuzz::InputFile({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}).path(), 0);
  fuzz::expect(printed(again) == text);
}

/// As the controller starts a device of this configuration, whose download the stack confirms.
void start_up(GsdmlDeviceData& configuration) {
  constexpr unsigned short kDeviceReference = 1;
  PnDeviceData device;
  describe(device, configuration);

  T_PNAK_SERVICE_REQ_RES request;
  if (!pack_download_req(&request, &configuration, kDeviceReference)) return;
  const auto description =
      orv::ByteReader(orv::bytes_of(request.ServiceChannel), std::endian::native).record<T_PNAK_SERVICE_DESCRIPTION>();
  fuzz::expect(request.NumberEntries == 1 &&
               sizeof description + description.DataLength <= sizeof request.ServiceChannel);
  if (!lay_out(device)) return;
  for (const PnIOCRData& iocr : device.iocr_data) fuzz::expect(iocr.clean_io_data.size() == iocr.clean_io_data_length);
}

}  // namespace

void fuzz::run(orv::ByteView input) {
  GsdmlDeviceData device;
  device.read(InputFile(input).path(), 0);
  read_back(device);
  start_up(device);
}
