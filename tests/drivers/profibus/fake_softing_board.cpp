/*
 * Plays the board behind the driver's interface: a request sent through profi_snd_req_res is
 * recorded and, unless its scripted answer prevents it, turned into a confirmation. Confirmations
 * wait in one queue with the injected events until profi_rcv_con_ind fetches them in order. A test
 * scripts answers and injects events beforehand and takes the recorded requests afterwards. One
 * mutex guards the queues and the open flag, while the two images are left to the scan thread.
 */
#include "tests/drivers/profibus/fake_softing_board.h"

#include <gtest/gtest.h>

namespace test {
namespace {

using orv::profibus::T_PROFI_SERVICE_DESCR;

constexpr int kFailure = -7;
constexpr int kSlaveInformation = 232;

int answering_layer(int layer) { return layer == 5 ? 8 : layer + 1; }
// Services 0 to 4 of layer 13 get no confirmation; a higher service of that layer is confirmed
// from layer 14.
bool is_telegram(const T_PROFI_SERVICE_DESCR& request) { return request.layer == 13 && request.service <= 4; }

}  // namespace

void PrintTo(const FakeSoftingBoard::Request& request, std::ostream* out) {
  *out << request.layer << "/" << request.service << " #" << request.invoke_id << std::hex;
  // The bytes go through int, or the stream would print them as characters. Hex stays set on a
  // stream, hence the dec behind the loop.
  for (const int byte : request.data) *out << " " << byte;
  *out << std::dec;
}

void FakeSoftingBoard::answer(int service, std::initializer_list<Answer> answers) {
  const std::scoped_lock lock(mutex_);
  answers_[service] = answers;
}

void FakeSoftingBoard::inject(Event event) {
  const std::scoped_lock lock(mutex_);
  events_.push_back(std::move(event));
}

void FakeSoftingBoard::inject_receive_error() {
  const std::scoped_lock lock(mutex_);
  events_.emplace_back();
}

bool FakeSoftingBoard::has_events() const {
  const std::scoped_lock lock(mutex_);
  return !events_.empty();
}

std::vector<FakeSoftingBoard::Request> FakeSoftingBoard::take_requests() {
  const std::scoped_lock lock(mutex_);
  return std::exchange(requests_, {});
}

std::vector<int> FakeSoftingBoard::take_services() {
  std::vector<int> services;
  // This empties the same list as take_requests(), so a request can be looked at through only one
  // of the two.
  for (const Request& request : take_requests()) services.push_back(request.service);
  return services;
}

bool FakeSoftingBoard::is_open() const {
  const std::scoped_lock lock(mutex_);
  return is_open_;
}

int FakeSoftingBoard::profi_init(std::uint8_t board) {
  const std::scoped_lock lock(mutex_);
  if (!can_open || is_open_) return kFailure;

  is_open_ = true;
  opened_board = board;
  return kOk;
}

int FakeSoftingBoard::profi_end() {
  const std::scoped_lock lock(mutex_);
  EXPECT_TRUE(std::exchange(is_open_, false));
  // Events not yet fetched are dropped, but recorded requests, scripted answers and the image ends
  // outlive a reopening.
  events_.clear();
  return kOk;
}

// The caller must hold the mutex. A service without a script, or with one used up, is answered
// positively.
FakeSoftingBoard::Answer FakeSoftingBoard::next_answer(int service) {
  std::deque<Answer>& answers = answers_[service];
  if (answers.empty()) return Answer::kPositive;

  const Answer next = answers.front();
  answers.pop_front();
  return next;
}

// Needs the mutex too. Each slave starts where the last one ended: with sizes {4, 2} the first
// gets 300 and 600, and the next 304 and 602. An address missing from slave_sizes gets sizes of 0.
Bytes FakeSoftingBoard::place_slave(int address) {
  const auto [input_size, output_size] = slave_sizes[address];
  Bytes confirmation(14);
  orv::ByteWriter(confirmation, std::endian::native)
      .zeros(6)
      .u16(std::exchange(inputs_end_, inputs_end_ + input_size))
      .u16(std::exchange(outputs_end_, outputs_end_ + output_size))
      .u8(input_size)
      .u8(output_size);
  return confirmation;
}

int FakeSoftingBoard::profi_snd_req_res(const T_PROFI_SERVICE_DESCR& descriptor, orv::ByteView data) {
  const std::scoped_lock lock(mutex_);
  EXPECT_TRUE(is_open_);
  EXPECT_EQ(std::tuple(descriptor.comm_ref, descriptor.primitive, descriptor.result), std::tuple(0, 0, 0));

  const Answer answer = next_answer(descriptor.service);
  // An unsent request leaves no trace in requests_, while a withheld one is recorded and merely
  // gets no event.
  if (answer == Answer::kNotSent) return kFailure;
  requests_.push_back({descriptor.layer, descriptor.service, {data.begin(), data.end()}, descriptor.invoke_id});
  // A telegram has used up its scripted answer by now, although it is never confirmed.
  if (answer == Answer::kWithheld || is_telegram(descriptor)) return kOk;

  Event confirmation{answering_layer(descriptor.layer), descriptor.service, 1};
  // A refused slave information takes no place, so the ends of the images stay put.
  if (answer == Answer::kNegative) {
    confirmation.result = 1;
    confirmation.data = {0xC3, 0x00};
  } else if (descriptor.service == kSlaveInformation) {
    confirmation.data = place_slave(data[1]);
  }
  events_.push_back(confirmation);
  return kOk;
}

int FakeSoftingBoard::profi_rcv_con_ind(T_PROFI_SERVICE_DESCR* descriptor, std::uint8_t* buffer,
                                        std::uint16_t* length) {
  const std::scoped_lock lock(mutex_);
  EXPECT_TRUE(is_open_);
  EXPECT_EQ(*length, 256);
  if (events_.empty()) return kNothingPending;

  // A copy, because pop_front() destroys the element.
  const std::optional<Event> event = events_.front();
  events_.pop_front();
  if (!event) return kFailure;

  descriptor->layer = event->layer;
  descriptor->service = event->service;
  descriptor->primitive = event->primitive;
  descriptor->invoke_id = event->invoke_id;
  descriptor->result = event->result;

  std::fill_n(buffer, *length, 0xDD);  // What lies behind the data must not count.
  *length = std::min<std::size_t>(*length, event->data.size());
  std::copy_n(event->data.begin(), *length, buffer);
  return kReceived;
}

int FakeSoftingBoard::profi_get_data(std::uint8_t data_id, std::uint16_t offset, orv::ByteSpan to) {
  EXPECT_TRUE(is_open());
  // The sum is formed as size_t and cannot wrap: 8 bytes at offset 1020 end at 1028, beyond 1024,
  // and are refused.
  if (data_id != 128 || offset + to.size() > inputs.size()) return kFailure;

  std::copy_n(inputs.begin() + offset, to.size(), to.begin());
  return kOk;
}

int FakeSoftingBoard::profi_set_data(std::uint8_t data_id, std::uint16_t offset, orv::ByteView from) {
  EXPECT_TRUE(is_open());
  if (!can_write || data_id != 128 || offset + from.size() > outputs.size()) return kFailure;

  std::ranges::copy(from, outputs.begin() + offset);
  return kOk;
}

}  // namespace test
