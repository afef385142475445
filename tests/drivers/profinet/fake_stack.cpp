/*
 * Plays the controller stack in memory: `send` decodes a request, lets the addressed device answer
 * at once and queues the confirmation, which the driver collects after `wait` has reported it.
 * Events are bits that `pending` derives from the current state, and the getters or an
 * acknowledgement remove their cause. The test's thread and the event thread share this state
 * under one mutex, which is recursive because methods that hold it call `note`, which locks it
 * again. Call names such as "download 1" link the recorded calls with the failures a test has
 * planned.
 */
#include "tests/drivers/profinet/fake_stack.h"

#include <new>
#include <utility>

#include <gtest/gtest.h>

namespace test::profinet {
namespace {

// Tells the event loop's waits from all others: a wait with this exact mask counts as a pass and
// may mark the stack idle.
constexpr T_PNAK_WAIT_OBJECT kEventLoopMask = 0xFFE07F3F;

unsigned alarm_reference(unsigned reference) { return 0x4000 + reference; }
// Types are 1 and 2, so division by 4 gives the reference back and the remainder the type:
// reference 3 with type 2 is 14. `get_iocr_data` and `set_iocr_data` rely on this.
unsigned iocr_identifier(unsigned reference, unsigned type) { return reference * 4 + type; }

struct Submodule {
  unsigned slot;
  unsigned subslot;
  unsigned input_length;
  unsigned output_length;
};

struct Download {
  std::vector<unsigned> iocr_types;
  std::vector<Submodule> submodules;
};

Download parse_download(const Bytes& bytes) {
  orv::ByteReader block(bytes, std::endian::big);
  // A list of references is a 16-bit count followed by that many 16-bit values.
  const auto skip_references = [&] { block.skip(2 * block.u16()); };

  // Skips 12 bytes of addresses, 64 of device text, 240 of name and 14 of identification. Four
  // counts follow; the last one, of the records, is passed over together with the 16 bytes of the
  // alarm relation.
  block.skip(330);
  const unsigned iocrs = block.u16();
  const unsigned apis = block.u16();
  const unsigned modules = block.u16();
  block.skip(2 + 16);

  Download download;
  for (unsigned i = 0; i < iocrs; ++i) {
    block.skip(2);
    download.iocr_types.push_back(block.u16());
    block.skip(28);
    skip_references();
  }
  for (unsigned i = 0; i < apis; ++i) {
    block.skip(4);
    skip_references();
  }
  for (unsigned i = 0; i < modules; ++i) {
    block.skip(2);
    const unsigned slot = block.u16();
    block.skip(6);
    for (unsigned left = block.u16(); left > 0; --left) {
      const unsigned subslot = block.u16();
      block.skip(6);
      // Braces evaluate from left to right, so the input length is read before the output length.
      // Ordinary function arguments would not guarantee that order.
      download.submodules.push_back({slot, subslot, block.u16(), block.u16()});
      block.skip(2);
      skip_references();
    }
  }

  EXPECT_TRUE(block.ok());
  return download;
}

Service parse_request(const T_PNAK_SERVICE_REQ_RES& buffer) {
  const Bytes bytes = content_of(buffer);
  const auto data = bytes.begin() + 118;
  // The length at offset 116 bounds the copy, so the rest of the buffer behind the request's data
  // is left out.
  return {orv::load<PN_U16>(&bytes[106]), bytes[108], bytes[109], Bytes(data, data + orv::load<PN_U16>(&bytes[116]))};
}

std::string name_of(const Service& request) {
  const std::map<int, std::string> names = {{0, "state"},  {2, "write"},       {0x10, "alarm"},
                                            {0x11, "ack"}, {0x30, "download"}, {0x31, "identify"}};
  // An unlisted code makes `at` throw, so a new kind of request needs a name here before `send`
  // can take it.
  return names.at(request.code) + ' ' + std::to_string(request.reference);
}

}  // namespace

void FakeStack::set_state(unsigned reference, std::uint8_t state) {
  const std::scoped_lock lock(mutex_);
  devices[reference].state = state;
  has_new_states_ = true;
  changed_.notify_all();
}

void FakeStack::raise_alarms(const std::vector<std::pair<unsigned, std::uint8_t>>& alarms) {
  const std::scoped_lock lock(mutex_);
  for (const auto& [reference, priority] : alarms) devices[reference].alarms.push_back(priority);
  changed_.notify_all();
}

void FakeStack::settle() {
  std::unique_lock lock(mutex_);
  // Both conditions are needed: after an event is raised, the waiting thread still counts as idle
  // until it has woken up. The time limit turns a hang into a failed test.
  EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return is_idle_ && pending() == 0; }));
}

int FakeStack::passes() {
  const std::scoped_lock lock(mutex_);
  return passes_;
}

// Does not lock by itself; callers hold the mutex.
T_PNAK_RESULT FakeStack::planned(const std::string& call) const {
  return failures.contains(call) ? failures.at(call) : PNAK_OK;
}

T_PNAK_RESULT FakeStack::note(const std::string& call) {
  const std::scoped_lock lock(mutex_);
  calls.push_back(call);
  changed_.notify_all();
  return planned(call);
}

T_PNAK_RESULT FakeStack::start(PN_U16 role) {
  const std::scoped_lock lock(mutex_);
  EXPECT_EQ(role, 1);
  is_started_ = planned("start") == PNAK_OK;
  is_stopped_ = false;
  return note("start");
}

T_PNAK_RESULT FakeStack::stop() {
  const std::scoped_lock lock(mutex_);
  // The flag ends a blocked `wait` with a fatal error, and the notification inside `note` wakes
  // it. `start` clears the flag again.
  is_stopped_ = true;
  return note("stop");
}

T_PNAK_RESULT FakeStack::set_mode(const T_PNAK_EVENT_SET_MODE& mode) {
  const std::scoped_lock lock(mutex_);
  has_new_mode_ = is_started_ && mode.Mode == 1 && planned("set_mode") == PNAK_OK;
  return note("set_mode");
}

T_PNAK_RESULT FakeStack::get_state(T_PNAK_EVENT_STATE& state) {
  // When the stack is to stay offline, the caller's value is left as it was.
  if (!stays_offline) state.Mode = 1;
  return note("get_state");
}

T_PNAK_RESULT FakeStack::set_device_state(const T_PNAK_EVENT_SET_DEVICE_STATE& set) {
  const std::scoped_lock lock(mutex_);
  const orv::ByteView bits = orv::bytes_of(set);
  EXPECT_EQ(Bytes(bits.begin() + 32, bits.end()), Bytes(32));

  if (planned("activate") == PNAK_OK) {
    // Each reference has one bit: reference 10 is bit 2 of byte 1. A set bit gives state 4, a
    // clear one 0. Devices without an entry in the map are not reached, and no state event is
    // raised.
    for (auto& [reference, device] : devices) device.state = (bits[reference / 8] >> reference % 8 & 1) * 4;
  }
  return note("activate");
}

Bytes FakeStack::answer_download(unsigned reference, const Bytes& block) {
  const Download download = parse_download(block);
  Device& device = devices[reference];
  device.download = block;

  Bytes answer = join({be16(alarm_reference(reference)), be16(download.iocr_types.size())});
  for (const unsigned type : download.iocr_types) {
    Bytes& image = type == 1 ? device.inputs : device.outputs;
    image.clear();

    Bytes entries;
    for (const Submodule& submodule : download.submodules) {
      const unsigned length = type == 1 ? submodule.input_length : submodule.output_length;
      if (length == 0) continue;

      // The offset points past the status byte. Input lengths 4 and 1 give offsets 1 and 6 and an
      // image of 7 bytes. A misplacement changes the reported offset but not the image.
      const unsigned offset = image.size() + 1 + (submodule.slot == 1 ? misplacement : 0);
      entries = join({entries, be16(submodule.slot), be16(submodule.subslot), be16(offset)});
      image.resize(image.size() + 1 + length);
    }

    // An entry is three 16-bit values, so the size divided by 6 is their number. Submodules
    // without data in this direction have no entry.
    answer = join({answer, be16(iocr_identifier(reference, type)), be16(type), be16(image.size()), be16(1),
                   hex("00000000"), be16(entries.size() / 6), be16(0), entries});
  }
  return answer;
}

Bytes FakeStack::answer(const Service& request) {
  Device& device = devices[request.reference];
  const Bytes alarm_ref = be16(alarm_reference(request.reference));

  switch (request.code) {
    case 0: return join({be16(device.state), Bytes(12)});
    case 2: device.records.push_back(request.data); return {};
    case 0x30: return answer_download(request.reference, request.data);

    case 0x10:
      EXPECT_EQ(request.data, alarm_ref);
      // Reports the oldest alarm and how many wait behind it. The alarm stays queued until it is
      // acknowledged below, so its event bit stays set as well.
      return join({alarm_ref, Bytes{device.alarms.at(0), static_cast<PN_U8>(device.alarms.size() - 1)}, Bytes(22)});

    case 0x11:
      EXPECT_EQ(request.data, join({alarm_ref, Bytes{device.alarms.at(0), 0}}));
      device.alarms.pop_front();
      return {};

    default: return {};
  }
}

T_PNAK_RESULT FakeStack::send(const T_PNAK_SERVICE_REQ_RES& buffer) {
  const std::scoped_lock lock(mutex_);
  Service service = parse_request(buffer);
  const std::string call = name_of(service);
  // The notification goes out before the confirmation is queued, but a waiting thread cannot take
  // the mutex until this method returns, and by then the confirmation is there.
  if (const T_PNAK_RESULT result = note(call); result != PNAK_OK) return result;
  if (!is_started_) return PNAK_ERR_FATAL_ERROR;

  service.result = negative.contains(call) ? 1 : 0;
  // A negative confirmation bypasses `answer`, so the device stays unchanged; a refused write, for
  // example, is not added to its records.
  service.data = negative.contains(call) ? Bytes(4) : answer(service);
  confirmations_.push_back(service);
  return PNAK_OK;
}

T_PNAK_WAIT_OBJECT FakeStack::pending() const {
  const bool has_alarms = std::ranges::any_of(devices, [](const auto& entry) { return !entry.second.alarms.empty(); });
  return (has_new_mode_ ? 0x2 : 0) | (has_alarms ? 0x4 : 0) | (has_new_states_ ? 0x10 : 0) |
         (confirmations_.empty() ? 0 : 0x200);
}

T_PNAK_RESULT FakeStack::wait(T_PNAK_WAIT_OBJECT& mask, PN_U32 time_limit) {
  std::unique_lock lock(mutex_);
  EXPECT_EQ(time_limit, 0xFFFFFFFF);
  if (mask == kEventLoopMask) ++passes_;
  if (planned("wait") != PNAK_OK) return planned("wait");

  is_idle_ = mask == kEventLoopMask;
  changed_.notify_all();
  changed_.wait(lock, [&] { return is_stopped_ || (pending() & mask) != 0; });
  is_idle_ = false;
  if (is_stopped_) return PNAK_ERR_FATAL_ERROR;

  // Narrows the caller's mask to what has happened: an alarm and a confirmation together give
  // 0x204. The mode event has no getter, so it is cleared here.
  mask &= pending();
  if ((mask & 0x2) != 0) has_new_mode_ = false;
  return PNAK_OK;
}

T_PNAK_RESULT FakeStack::get_confirmations(T_PNAK_SERVICE_CON& buffer) {
  const std::scoped_lock lock(mutex_);
  if (confirmations_.empty()) return PNAK_OK;

  // Hands out all queued confirmations in one buffer. The copy takes the full size of the
  // structure, so `channel_buffer` must supply at least that many bytes.
  std::memcpy(&buffer, channel_buffer(confirmations_).data(), sizeof buffer);
  confirmations_.clear();
  return PNAK_NOTIFICATION_RECEIVED;
}

T_PNAK_RESULT FakeStack::get_device_states(T_PNAK_EVENT_DEVICE_STATE& indication) {
  const std::scoped_lock lock(mutex_);
  // The flag is reset before the throw, while the state event stays pending, so the next attempt
  // can succeed.
  if (std::exchange(heap_runs_out, false)) throw std::bad_alloc();
  for (const auto& [reference, device] : devices) indication.State[reference] = device.state;
  has_new_states_ = false;
  return PNAK_NOTIFICATION_RECEIVED;
}

T_PNAK_RESULT FakeStack::get_alarms(T_PNAK_EVENT_ALARM& indication) {
  const std::scoped_lock lock(mutex_);
  for (const auto& [reference, device] : devices) {
    if (!device.alarms.empty()) indication.DeviceReference.bits[reference / 8] |= 1 << reference % 8;
  }
  return PNAK_NOTIFICATION_RECEIVED;
}

T_PNAK_RESULT FakeStack::get_iocr_data(PN_U16 identifier, orv::ByteSpan io_data) {
  const std::scoped_lock lock(mutex_);
  const Bytes& image = devices.at(identifier / 4).inputs;
  EXPECT_EQ(identifier % 4, 1);
  EXPECT_EQ(io_data.size(), image.size());

  // The smaller size limits the copy, so a wrong length is reported above without writing past the
  // caller's buffer.
  std::copy_n(image.begin(), std::min(image.size(), io_data.size()), io_data.begin());
  return planned("get_iocr_data");
}

T_PNAK_RESULT FakeStack::set_iocr_data(PN_U16 identifier, orv::ByteView io_data, PN_U8 status) {
  const std::scoped_lock lock(mutex_);
  EXPECT_EQ(identifier % 4, 2);
  EXPECT_EQ(status, 0x35);

  devices.at(identifier / 4).outputs.assign(io_data.begin(), io_data.end());
  return planned("set_iocr_data");
}

}  // namespace test::profinet
