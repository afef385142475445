/*
 * Sends requests to the Softing board and polls for the events that answer them. Confirmations and
 * indications both arrive through `receive`, so a caller that waits takes whatever comes next.
 * `ask` gives up if that is another event, while `perform_patiently` reads past it. The last two
 * functions only send.
 */
#include "drivers/profibus/softing_requests.h"

#include "base/clock.h"

namespace orv::profibus {
namespace {

constexpr int kPolls = 11;
constexpr int kPatientPolls = std::chrono::seconds(5) / kPollInterval;

/// The area of a `T_DP_ACT_PARAM_REQ` that stands for the master's mode.
constexpr std::uint8_t kModeArea = 128;

int poll(Event* event) {
  sleep_for(kPollInterval);
  return receive(event);
}

}  // namespace

bool send_request(Service service, ByteView data, std::int8_t invoke_id) {
  const T_PROFI_SERVICE_DESCR descriptor{
      .layer = service.layer, .service = service.number, .primitive = kRequest, .invoke_id = invoke_id};
  return softing_board->profi_snd_req_res(descriptor, data) == SoftingBoard::kOk;
}

int receive(Event* event) {
  // The length goes in as the room in the buffer, 256 bytes, and is passed by address, so every
  // call sets it anew.
  event->length = event->buffer.size();
  return softing_board->profi_rcv_con_ind(&event->descriptor, event->buffer.data(), &event->length);
}

std::optional<Event> try_profi_rcv_con_ind() {
  Event event{};
  int result = SoftingBoard::kNothingPending;
  for (int i = 0; i < kPolls && result == SoftingBoard::kNothingPending; ++i) result = poll(&event);
  return result == SoftingBoard::kReceived ? std::optional(event) : std::nullopt;
}

std::optional<Event> ask(Service service, ByteView data) {
  if (!send_request(service, data)) return std::nullopt;

  const std::optional<Event> event = try_profi_rcv_con_ind();
  // An event that does not match has been taken from the board by now and is dropped.
  return event && event->confirms(service) ? event : std::nullopt;
}

bool perform(Service service, ByteView data) {
  const std::optional<Event> confirmation = ask(service, data);
  return confirmation && confirmation->is_positive();
}

bool perform_patiently(Service service, ByteView data) {
  if (!send_request(service, data)) return false;

  Event event{};
  for (int i = 0; i < kPatientPolls; ++i) {
    // A receive error counts as an empty poll here, and the wait goes on for up to 500 polls of 10
    // ms.
    if (poll(&event) == SoftingBoard::kReceived && event.confirms(service)) return event.is_positive();
  }
  return false;
}

bool dp_act_param_loc(Mode mode) {
  return send_request(kDpSetMode, bytes_of(T_DP_ACT_PARAM_REQ{.area_code = kModeArea, .activate = mode}));
}

bool dp_get_slave_diag() { return send_request(kDpGetSlaveDiagnosis); }

}  // namespace orv::profibus
