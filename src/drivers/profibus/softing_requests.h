// Requests to the Softing board, and what comes back. Once an event thread runs, all of this needs its agent's mutex.
#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "drivers/profibus/softing_board.h"
#include "drivers/profibus/softing_records.h"

namespace orv::profibus {

inline constexpr std::chrono::milliseconds kPollInterval{10};

/// A confirmation or an indication.
struct Event {
  T_PROFI_SERVICE_DESCR descriptor;
  std::array<std::uint8_t, 256> buffer;
  std::uint16_t length;

  ByteView data() const { return ByteView(buffer).first(std::min<std::size_t>(length, buffer.size())); }

  bool confirms(Service service) const {
    return descriptor.service == service.number && descriptor.primitive == kConfirmation;
  }
  bool is_positive() const { return descriptor.result == 0; }
};

/// Whether the board took the request.
bool send_request(Service service, ByteView data = {}, std::int8_t invoke_id = 0);

/// Fetches the next event, if there is one. Returns what `profi_rcv_con_ind` does.
int receive(Event* event);

/// The next event within 110 ms, whatever it is; nothing after a receive error.
std::optional<Event> try_profi_rcv_con_ind();

/// Sends a request and gives its confirmation, positive or negative, if that is the next event.
std::optional<Event> ask(Service service, ByteView data = {});

/// Whether that confirmation comes and is positive.
bool perform(Service service, ByteView data = {});

/// The same for a service during which the bus may already be running: it waits 5 s and discards other events.
bool perform_patiently(Service service, ByteView data);

// The confirmations of these two go to the event thread. They return whether the request was sent.
bool dp_act_param_loc(Mode mode);
bool dp_get_slave_diag();

}  // namespace orv::profibus
