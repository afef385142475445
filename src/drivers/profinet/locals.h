// What the controller keeps in the `Local` of its agent, its racks and its cards.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "drivers/driver_thread.h"
#include "drivers/profinet/device_data.h"
#include "drivers/startup_delay.h"
#include "drivers/waiting.h"

namespace orv::profinet {

struct io_sAgentLocal;

/// What the event thread is started with.
struct agent_args {
  io_sAgentLocal* local = nullptr;
  io_sAgent* ap = nullptr;
};

struct io_sAgentLocal {
  std::mutex mutex;  ///< Guards the request buffer and `is_started`. Never held during a wait for the stack.
  std::condition_variable cond;
  T_PNAK_SERVICE_REQ_RES service_req_res{};
  bool is_started = false;

  std::deque<PnDeviceData> device_data;  ///< By device reference.

  // The event thread's own. The controller's addresses are held last byte first.
  T_PNAK_SERVICE_CON service_con{};
  std::vector<PnDeviceInfo> dev_info;
  orv_tUInt8 ipaddress[4]{};
  orv_tUInt8 subnetmask[4]{};

  agent_args args;
  drivers::StopSignal stop;
  drivers::DriverThread handle_events;  ///< The event thread. Closing the agent stops the stack and joins it.
  bool is_stack_stopped = false;

  /// The devices that the stack can be told of, the controller's station included.
  std::size_t reference_count() const { return std::min(device_data.size(), kReferenceCount); }
};

/// The clean data of a device in one direction, which its IOCR owns; none if it has no such IOCR.
using CleanData = std::optional<ByteSpan>;

/// Made by the event thread, while the agent's Init waits.
struct io_sPnRackLocal {
  orv_tUInt16 bytes_of_input = 0;  ///< Of `inputs`, those that the device fills.
  orv_tUInt16 bytes_of_output = 0;
  CleanData inputs;
  CleanData outputs;
  drivers::StartupDelay startup_delay;
};

/// Made by the rack's Init.
struct io_sPnCardLocal {
  CleanData input_area;
  CleanData output_area;
};

}  // namespace orv::profinet
