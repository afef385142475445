// The agent: starts and stops the event thread, and moves the cyclic data between the stack and the clean buffers.
#include <cstdio>

#include "base/errh.h"
#include "base/status.h"
#include "drivers/method_table.h"
#include "drivers/profinet/event_thread.h"
#include "drivers/profinet/requests.h"
#include "drivers/profinet/service_channel.h"
#include "io/driver.h"
#include "io/out_of_memory.h"

namespace orv::profinet {
namespace {

/// What every status byte of an output image says: the data are good.
constexpr PN_U8 kGoodStatus = 0x80;

/// The status of a whole output frame: primary, valid, running and without a problem.
constexpr PN_U8 kFrameStatus = 0x35;

orv_tStatus& agent_status(const io_sAgent& agent) {
  return io::body_of<orv_sClass_PnControllerSoftingPNAK>(agent).Status;
}

bool is_exchanged(const PnIOCRData& iocr, orv_tUInt16 type) { return iocr.type == type && !iocr.io_data.empty(); }

void fetch_inputs(PnIOCRData& iocr) {
  PN_U16 length = iocr.io_data_length;
  PN_U8 iocs = 0;
  PN_U8 status = 0;
  if (pnak_get_iocr_data(kChannel, iocr.identifier, iocr.io_data.data(), &length, &iocs, &status) != PNAK_OK) {
    std::puts("pnak_get_iocr_data failed!");
    return;
  }

  for (const SubmoduleBytes& bytes : iocr.copies) std::ranges::copy(bytes.in_image, bytes.clean.begin());
}

void send_outputs(PnIOCRData& iocr) {
  std::ranges::fill(iocr.io_data, kGoodStatus);
  for (const SubmoduleBytes& bytes : iocr.copies) std::ranges::copy(bytes.clean, bytes.in_image.begin());

  if (pnak_set_iocr_data(kChannel, iocr.identifier, iocr.io_data.data(), iocr.io_data_length, kFrameStatus) !=
      PNAK_OK) {
    std::puts("pnak_set_iocr_data failed!");
  }
}

const PnSubmoduleData* find_addressee(PnDeviceData& device, const orv_sClass_PnWriteReq& request) {
  const PnModuleData* module = device.find_module(request.SlotNumber);
  if (module == nullptr) return nullptr;

  const auto found = std::ranges::find(module->submodule_data, request.SubslotNumber, &PnSubmoduleData::subslot_number);
  return found != module->submodule_data.end() ? &*found : nullptr;
}

/// Does not wait: the confirmation arrives in the event thread.
void write_record(io_sAgentLocal& local, PnDeviceData& device) {
  orv_sClass_PnWriteReq& request = device.object->WriteReq;
  if (request.Length == 0 || request.Length > sizeof request.Data) return;

  const PnSubmoduleData* submodule = find_addressee(device, request);
  if (submodule == nullptr) return;

  if (submodule->api != 0) request.Api = submodule->api;
  send_request(local, pack_write_req, device.device_ref, &request);
  errh_Info("Profinet - Asynch write, dev: %d", device.device_ref);
}

bool start_event_thread(io_sAgentLocal& local) {
  if (!local.stop || failed(local.handle_events.start("profinet", handle_events, &local.args))) return false;

  std::unique_lock lock(local.mutex);
  local.cond.wait(lock, [&] { return local.is_started; });
  return true;
}

/// Stops the stack, and with it the event thread of `local`, which may be null.
bool stop_stack(io_sAgentLocal* local) {
  if (local != nullptr) local->stop.raise();

  pnak_init();
  const bool has_stopped = pnak_stop_stack(kChannel) == PNAK_OK;
  if (local != nullptr) local->handle_events.join();
  pnak_term();
  return has_stopped;
}

orv_tStatus IoAgentInit(io_tCtx, io_sAgent* ap) {
  auto* made = io::make_local<io_sAgentLocal>(ap->Local);
  if (made == nullptr) return IO__ERRINIDEVICE;

  io_sAgentLocal& local = *made;
  pnak_init();
  local.args = {&local, ap};

  orv_tStatus& status = agent_status(*ap);
  status = PB__NOTINIT;
  if (!start_event_thread(local)) {
    status = PB__INITFAIL;
    return IO__ERRINIDEVICE;
  }

  // A bus that has failed does not keep the node's other I/O from starting.
  if (status != PB__INITFAIL) status = PB__NORMAL;
  return IO__SUCCESS;
}

orv_tStatus IoAgentRead(io_tCtx, io_sAgent* ap) {
  for (PnDeviceData& device : ap->Local.get<io_sAgentLocal>()->device_data) {
    if (!device.is_running()) continue;

    for (PnIOCRData& iocr : device.iocr_data) {
      if (is_exchanged(iocr, kInputIocr)) fetch_inputs(iocr);
    }
  }
  return IO__SUCCESS;
}

orv_tStatus IoAgentWrite(io_tCtx, io_sAgent* ap) {
  auto& local = *ap->Local.get<io_sAgentLocal>();
  for (PnDeviceData& device : local.device_data) {
    if (!device.is_running()) continue;

    for (PnIOCRData& iocr : device.iocr_data) {
      if (is_exchanged(iocr, kOutputIocr)) send_outputs(iocr);
    }

    if (device.object != nullptr && device.object->WriteReq.SendReq) {
      write_record(local, device);
      device.object->WriteReq.SendReq = 0;
    }
  }
  return IO__SUCCESS;
}

/// Keeps the agent's data: after an emergency break the scan may go on, and the racks still point into them.
orv_tStatus IoAgentClose(io_tCtx, io_sAgent* ap) {
  auto* local = ap->Local.get<io_sAgentLocal>();
  if (local != nullptr && local->is_stack_stopped) return IO__SUCCESS;

  const bool has_stopped = stop_stack(local);
  if (agent_status(*ap) == PB__NORMAL) agent_status(*ap) = PB__NOTINIT;
  if (local != nullptr) {
    local->is_stack_stopped = has_stopped;
    for (PnDeviceData& device : local->device_data) set_state(device, 0);
  }
  return has_stopped ? IO__SUCCESS : IO__ERRDEVICE;
}

orv_tStatus IoAgentSwap(io_tCtx ctx, io_sAgent* ap, io_eEvent event) {
  if (event == io_eEvent_EmergencyBreak || event == io_eEvent_IoCommEmergencyBreak) {
    errh_Fatal("Emergency break detected shutting down profinet");
    IoAgentClose(ctx, ap);
  }
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::profinet

using namespace orv::profinet;

constinit const orv_sMethodBinding orv_gPnControllerSoftingPNAK_IoMethods[] = {
    {"IoAgentInit", IoAgentInit},   {"IoAgentRead", IoAgentRead}, {"IoAgentWrite", IoAgentWrite},
    {"IoAgentClose", IoAgentClose}, {"IoAgentSwap", IoAgentSwap}, {},
};
