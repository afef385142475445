// Confirmations of the PROFINET stack's service channel, and the device images that a download's offsets lay out.

#include <algorithm>

#include "drivers/profinet/service_channel.h"
#include "fuzz/input.h"

namespace {

using namespace orv::profinet;

/// The controller's station and one device with two IOCRs, two slots and three submodules.
struct Agent {
  Agent() {
    PnDeviceData& device = local.device_data.emplace_back();
    device.device_ref = 1;
    device.object = &object;
    device.iocr_data = {{.type = kInputIocr}, {.type = kOutputIocr}};
    device.module_data = {
        {.slot_number = 1,
         .submodule_data = {{.subslot_number = 1, .io_in_data_length = 4},
                            {.subslot_number = 2, .io_out_data_length = 2}}},
        {.slot_number = 2, .submodule_data = {{.subslot_number = 1, .io_in_data_length = 3, .io_out_data_length = 5}}}};
  }

  io_sAgent agent{};
  io_sAgentLocal local;
  PnDeviceData& controller = local.device_data.emplace_back();
  orv_sClass_PnDevice object{};
};

/// What a scan copies must lie within the image and the clean data that the download made.
void lay_out_and_copy(PnDeviceData& device) {
  if (!lay_out(device)) return;
  for (PnIOCRData& iocr : device.iocr_data) {
    for (const SubmoduleBytes& copy : iocr.copies) {
      fuzz::expect(copy.in_image.size() == copy.clean.size());
      std::ranges::copy(copy.in_image, copy.clean.begin());
    }
  }
}

}  // namespace

/// The stack always fills a whole buffer.
void fuzz::run(orv::ByteView input) {
  T_PNAK_SERVICE_CON buffer{};
  std::ranges::copy(input.first(std::min(input.size(), sizeof buffer)), reinterpret_cast<std::uint8_t*>(&buffer));

  for (const bool with_agent : {false, true}) {
    Agent agent;
    dispatch_service_con(orv::bytes_of(buffer), &agent.local, with_agent ? &agent.agent : nullptr);
    lay_out_and_copy(agent.local.device_data[1]);
  }
}
