// Sending requests to the stack, and fetching its confirmations. Any thread may send; only the event thread fetches.
#pragma once

#include "drivers/profinet/confirmations.h"

namespace orv::profinet {

/// Hands each service in the bytes of a `T_PNAK_SERVICE_CON` to its unpacker. Returns the result of the last unpacker,
/// or `kNotUsed` in place of one whose service does not lie within `buffer`; `PNAK_NOTIFICATION_RECEIVED` if there was
/// neither.
int dispatch_service_con(ByteView buffer, io_sAgentLocal* local, const io_sAgent* ap);

/// Fetches the confirmations that are waiting and dispatches them; or gives the result of a fetch that brought none.
int handle_service_con(io_sAgentLocal* local, const io_sAgent* ap);

/// The same after waiting, without a limit, until there are any; or gives the result of a wait that failed.
int wait_service_con(io_sAgentLocal* local, const io_sAgent* ap);

/// Has `pack` fill the request buffer and sends that, under the agent's mutex. `kNotUsed` if `pack` returns false.
template <class Pack, class... Arguments>
T_PNAK_RESULT send_request(io_sAgentLocal& local, Pack pack, Arguments... arguments) {
  const std::scoped_lock lock(local.mutex);
  if constexpr (std::is_void_v<decltype(pack(&local.service_req_res, arguments...))>) {
    pack(&local.service_req_res, arguments...);
  } else if (!pack(&local.service_req_res, arguments...)) {
    return kNotUsed;
  }
  return pnak_send_service_req_res(kChannel, &local.service_req_res);
}

/// Sends a request and, if the stack has taken it, waits for confirmations. `PNAK_OK` if both went well.
template <class Pack, class... Arguments>
int call_service(io_sAgentLocal& local, Pack pack, Arguments... arguments) {
  const T_PNAK_RESULT sent = send_request(local, pack, arguments...);
  return sent == PNAK_OK ? wait_service_con(&local, local.args.ap) : sent;
}

}  // namespace orv::profinet
