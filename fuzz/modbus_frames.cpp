// Modbus frames over TCP and RTU: requests as a server reads them from its clients, for units with and without base
// addresses, and answers as a client reads them from its servers.

#include <algorithm>
#include <functional>
#include <vector>

#include "drivers/modbus/requests.h"
#include "drivers/modbus/serving.h"
#include "fuzz/input.h"

namespace {

using namespace orv::modbus;

/// Gets the unit and the PDU of each frame.
using Take = std::function<void(std::uint8_t unit_id, orv::ByteView pdu)>;

/// A module's areas, where the sanitizers see every byte.
struct Module {
  orv_tUInt16 unit_id;
  orv_tUInt32 register_address;
  orv_tUInt32 bit_address;
  std::vector<std::uint8_t> input;
  std::vector<std::uint8_t> output;
};

class Server {
 public:
  Server() {
    // Unit 1 has base addresses; unit 2 has none, and more to output than an answer holds.
    modules_.push_back({1, 0x100, 0x20, std::vector<std::uint8_t>(40), std::vector<std::uint8_t>(64, 0xA5)});
    modules_.push_back({2, 0, 0, std::vector<std::uint8_t>(7), std::vector<std::uint8_t>(301, 0x5A)});

    Module& first = modules_[0];
    service_.modules.push_back({&first.unit_id,
                                {first.input, {4, 8}, &first.register_address, &first.bit_address},
                                {first.output, {16, 40}, &first.register_address, &first.bit_address}});
    Module& second = modules_[1];
    service_.modules.push_back({&second.unit_id, {second.input, {0, 7}}, {second.output, {290, 11}}});
  }

  void use(const Transport& transport) { service_.transport = &transport; }

  /// Clients only ever read what a server outputs.
  void answer(std::uint8_t unit_id, orv::ByteView request) {
    FrameBuffer buffer;
    const orv::ByteView answer = serve(service_, unit_id, request, buffer);
    fuzz::expect(answer.empty() == request.empty());
    if (answer.empty()) return;

    // No answer is longer than one to the longest read of registers.
    const std::size_t longest = sizeof(rsp_read) + kRegisterSize * service_.transport->max_registers_read;
    const auto exception = static_cast<std::uint8_t>(request[0] + kExceptionFlag);
    fuzz::expect(answer.size() <= longest && (answer[0] == request[0] || answer[0] == exception));
    for (const Module& module : modules_)
      fuzz::expect(std::ranges::count(module.output, module.output[0]) == std::ssize(module.output));
  }

 private:
  std::vector<Module> modules_;
  Service service_;
};

/// Takes an answer as the request of its function would.
void accept(orv::ByteView pdu) {
  const std::optional<Answer> answer = parse_answer(pdu);
  if (!answer) return;
  fuzz::expect(answer->data.size() <= pdu.size() - sizeof(rsp_read));
  if (answer->is_exception()) return;

  orv_sClass_Modbus_ModuleMsg description{};
  std::vector<std::uint8_t> inputs(16);
  accept_answer({.description = &description, .input_area = inputs}, *answer);
  const std::size_t beyond = std::min(inputs.size(), answer->data.size());
  fuzz::expect(std::all_of(inputs.begin() + beyond, inputs.end(), [](std::uint8_t byte) { return byte == 0; }));
}

/// As a TCP connection's bytes arrive, in pieces of `piece` bytes.
void receive_tcp(orv::ByteView bytes, std::size_t piece, const Take& take) {
  tcp::rec_buf received;
  while (!bytes.empty()) {
    const orv::ByteSpan room = received.room();
    const std::size_t count = std::min({room.size(), bytes.size(), piece});
    std::copy_n(bytes.begin(), count, room.begin());
    received.add(count);
    bytes = bytes.subspan(count);

    while (const std::optional<tcp::mbap_header> head = received.head()) {
      if (head->frame_size() > tcp::rec_buf::kSize) return;
      if (head->length == 0) {
        received.clear();
        break;
      }
      const std::optional<orv::ByteView> pdu = received.take_pdu();
      if (!pdu) break;
      take(head->unit_id, *pdu);
    }
  }
}

/// One frame of a serial line, which the fuzzer may leave to carry its own checksum.
void receive_rtu(orv::ByteView bytes, bool add_checksum, const Take& take) {
  FrameBuffer buffer;
  if (add_checksum && !bytes.empty() && bytes.size() + rtu::kCrcSize <= buffer.size())
    bytes = rtu::make_frame(buffer, {bytes[0], bytes.subspan(1)});

  if (const std::optional<rtu::Message> frame = rtu::open_frame(bytes)) take(frame->unit_id, frame->pdu);
}

}  // namespace

/// The first byte chooses the role, the transport and how the bytes come.
void fuzz::run(orv::ByteView input) {
  static Server server;
  if (input.empty()) return;
  const unsigned choice = input.front();
  input = input.subspan(1);

  const bool is_server = choice % 2 == 0;
  const bool is_tcp = choice / 2 % 2 == 0;
  server.use(is_tcp ? tcp::kTransport : rtu::kTransport);

  Take take = [&](std::uint8_t unit_id, orv::ByteView pdu) { server.answer(unit_id, pdu); };
  if (!is_server) take = [](std::uint8_t, orv::ByteView pdu) { accept(pdu); };

  if (is_tcp) {
    receive_tcp(input, choice / 4 + 1, take);
  } else {
    receive_rtu(input, choice / 4 % 2 == 0, take);
  }
}
