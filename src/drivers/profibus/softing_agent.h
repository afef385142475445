// The agent `Pb_Profiboard`: what its methods, its event thread and its FDL cards share.
#pragma once

#include <array>
#include <mutex>

#include "drivers/driver_thread.h"
#include "drivers/profibus/master.h"
#include "drivers/profibus/softing_board.h"
#include "drivers/waiting.h"

namespace orv::profibus {

struct io_sAgentLocal;

/// What the event thread works on.
struct agent_args {
  io_sAgentLocal* local;
  io_sAgent* ap;
  io_tCtx ctx;
};

struct io_sAgentLocal {
  ~io_sAgentLocal() { stop_events(); }

  /// Ends the event thread, if there is one, and waits for that. The mutex must not be held.
  void stop_events();

  bool is_open = false;
  bool dp = false;   ///< The agent has a DP slave.
  bool fdl = false;  ///< The agent has an FDL access point.

  drivers::StopSignal stop;
  drivers::DriverThread events;
  agent_args args{};  ///< Its `local` is set while there is an event thread to join.

  /// Guards the board, the fields below, and all that the event thread changes in objects and cards.
  std::mutex mutex;
  bool slave_diag_requested = false;  ///< A diagnosis request is outstanding.
  bool parallel_service = false;      ///< One is due as soon as the master operates.
  std::int8_t invoke_id = 0;          ///< That of the next FDL request, 0 to 127.
  std::array<std::uint8_t, 512> request_buffer{};
};

using EventLock = std::unique_lock<std::mutex>;

/// Keeps the agent's event thread out for as long as the result lives. It holds nothing for an agent of another kind.
inline EventLock hold_events(const io_sAgent& agent) {
  auto* local = agent.Local.get<io_sAgentLocal>();
  return local != nullptr ? EventLock(local->mutex) : EventLock();
}

/// Configures an open board for the agent's stations. Returns the result of Init.
orv_tStatus configure_board(const io_sAgent& agent, io_sAgentLocal& local);

/// The event thread: handles one event every 10 ms, until it is stopped or the bus is disabled.
void* handle_events(void* args);

/// Acts on one confirmation or indication, whatever its bytes. The mutex is held.
void handle_event(const agent_args& args, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data);

/// The body of an FDL access point whose Init has run; null for any other rack.
orv_sClass_Pb_FDL_SAP* access_point_of(const io_sRack& rack);

// The FDL events, with the mutex held.

/// A telegram has come in: it goes to the first card of its access point.
void fdlif_sda_sdn_srd_ind(const io_sAgent& agent, ByteView data);

/// A request is confirmed: the card that waits for that gets its `Result`, and the reply if there is one.
void fdlif_sda_sdn_con(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data);
void fdlif_srd_con(const io_sAgent& agent, const T_PROFI_SERVICE_DESCR& descriptor, ByteView data);

}  // namespace orv::profibus
