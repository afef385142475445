// The event loop: device states, alarms, and the confirmations of record writes.
#include <cstdio>

#include "base/errh.h"
#include "base/out_of_memory.h"
#include "drivers/profinet/event_thread.h"
#include "drivers/profinet/requests.h"
#include "drivers/profinet/service_channel.h"

namespace orv::profinet {
namespace {

/// The thread has the scan thread's real-time priority, and a wait may return at once for ever: so it rests after every
/// pass that has taken no event away. The functions below say whether they have.
constexpr std::chrono::milliseconds kIdlePause{10};

bool handle_device_state_changed(io_sAgentLocal& local) {
  T_PNAK_EVENT_DEVICE_STATE indication{};
  if (pnak_get_device_state_ind(kChannel, &indication) != PNAK_NOTIFICATION_RECEIVED) return false;

  for (std::size_t reference = 1; reference < local.reference_count(); ++reference) {
    PnDeviceData& device = local.device_data[reference];
    const PN_U8 state = indication.State[reference];
    if (state == device.device_state) continue;

    set_state(device, state);
    errh_Info("Profinet - New device state, dev: %s, state: %d", device.rack->Name, state);
    if (state == kDeviceRunning) call_service(local, pack_get_device_state_req, device.device_ref);
  }
  return true;
}

bool fetch_and_acknowledge_alarm(io_sAgentLocal& local, const PnDeviceData& device) {
  std::printf("New alarm for device: %d\r\n", device.device_ref);
  if (call_service(local, pack_get_alarm_req, device.alarm_ref, device.device_ref) != PNAK_OK) return false;

  const PN_U16 priority = device.alarm_data.alarm_prio;
  if (send_request(local, pack_alarm_ack_req, device.alarm_ref, priority, device.device_ref) != PNAK_OK) return false;

  wait_service_con(&local, local.args.ap);
  return true;
}

/// Serves one device; the alarms of the others stay pending.
bool handle_alarm_indication(io_sAgentLocal& local) {
  T_PNAK_EVENT_ALARM indication{};
  if (pnak_get_alarm_ind(kChannel, &indication) != PNAK_NOTIFICATION_RECEIVED) return false;

  for (std::size_t reference = 0; reference < local.reference_count(); ++reference) {
    if (!indication.DeviceReference.contains(reference)) continue;
    return fetch_and_acknowledge_alarm(local, local.device_data[reference]);
  }
  return false;
}

bool handle_confirmations(io_sAgentLocal& local) {
  handle_service_con(&local, local.args.ap);
  return local.service_con.NumberEntries != 0;
}

bool serve_next_event(io_sAgentLocal& local) {
  T_PNAK_WAIT_OBJECT events = kAnyEvent;
  const T_PNAK_RESULT result = pnak_wait_for_multiple_objects(kChannel, &events, kNoTimeLimit);
  if (local.stop.raised()) return false;

  if (result != PNAK_OK) {
    const bool is_fatal = result == PNAK_ERR_FATAL_ERROR || result == PNAK_EXCEPTION_THROWN;
    std::puts(is_fatal ? "Err Fatal / Exception !!" : "Running == NOT !!");
    return false;
  }

  if ((events & (kExceptionEvent | kStateChangedEvent)) != 0) return false;
  if ((events & kDeviceStateEvent) != 0) return handle_device_state_changed(local);
  if ((events & kAlarmEvent) != 0) return handle_alarm_indication(local);
  return (events & kConfirmationEvent) != 0 && handle_confirmations(local);
}

/// A short heap costs the event being served, not the thread.
bool serve_next_event_unless_out_of_memory(io_sAgentLocal& local) {
  return unless_out_of_memory([&] { return serve_next_event(local); },
                              [] {
                                errh_Error("Profinet - out of memory, event not served");
                                return false;
                              });
}

void report_started(io_sAgentLocal& local) {
  const std::scoped_lock lock(local.mutex);
  local.is_started = true;
  local.cond.notify_one();
}

}  // namespace

void* handle_events(void* arguments) {
  const auto [local, agent] = *static_cast<agent_args*>(arguments);
  start_up(*local, *agent);
  report_started(*local);

  while (!local->stop.raised()) {
    if (!serve_next_event_unless_out_of_memory(*local)) local->stop.pause(kIdlePause);
  }
  return nullptr;
}

}  // namespace orv::profinet
