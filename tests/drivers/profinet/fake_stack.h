// A controller stack with devices that answer, for tests.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "drivers/profinet/stack.h"
#include "tests/drivers/profinet/blocks.h"

namespace test::profinet {

/// Is the process's stack for as long as it lives. It reads a download by itself, and answers with images in which a
/// status byte precedes the data of each submodule. A device runs once it is activated.
///
/// The public fields are the test's before Init and after `settle`.
class FakeStack final : public orv::profinet::Stack {
 public:
  struct Device {
    Bytes download;
    Bytes inputs;  ///< The whole images, status bytes included.
    Bytes outputs;
    std::uint8_t state = 0;
    std::deque<std::uint8_t> alarms;  ///< By priority.
    std::vector<Bytes> records;       ///< The blocks of the write requests.
  };

  /// A call that changes something, such as "start" or "download 1", or a request.
  std::vector<std::string> calls;
  std::map<unsigned, Device> devices;

  // What goes wrong.
  std::map<std::string, T_PNAK_RESULT> failures;  ///< By call; also "wait", "get_iocr_data" and "set_iocr_data".
  std::set<std::string> negative;                 ///< The requests that are confirmed with an error block.
  bool stays_offline = false;
  bool heap_runs_out = false;  ///< Reading the next device states runs out of heap, once.
  unsigned misplacement = 0;   ///< Added to the offsets of slot 1.

  void set_state(unsigned reference, std::uint8_t state);

  /// Raises them all at once: a reference and a priority each.
  void raise_alarms(const std::vector<std::pair<unsigned, std::uint8_t>>& alarms);

  /// Waits until the event thread has served all events and waits for more.
  void settle();

  /// The waits of the event loop so far.
  int passes();

 private:
  void init() override { note("init"); }
  void term() override { note("term"); }
  T_PNAK_RESULT start(PN_U16 role) override;
  T_PNAK_RESULT stop() override;
  T_PNAK_RESULT set_mode(const T_PNAK_EVENT_SET_MODE& mode) override;
  T_PNAK_RESULT get_state(T_PNAK_EVENT_STATE& state) override;
  T_PNAK_RESULT set_device_state(const T_PNAK_EVENT_SET_DEVICE_STATE& set) override;
  T_PNAK_RESULT send(const T_PNAK_SERVICE_REQ_RES& buffer) override;
  T_PNAK_RESULT wait(T_PNAK_WAIT_OBJECT& mask, PN_U32 time_limit) override;
  T_PNAK_RESULT get_confirmations(T_PNAK_SERVICE_CON& buffer) override;
  T_PNAK_RESULT get_device_states(T_PNAK_EVENT_DEVICE_STATE& indication) override;
  T_PNAK_RESULT get_alarms(T_PNAK_EVENT_ALARM& indication) override;
  T_PNAK_RESULT get_iocr_data(PN_U16 identifier, orv::ByteSpan io_data) override;
  T_PNAK_RESULT set_iocr_data(PN_U16 identifier, orv::ByteView io_data, PN_U8 status) override;

  /// Lists the call, and gives the result that is planned for it.
  T_PNAK_RESULT note(const std::string& call);
  T_PNAK_RESULT planned(const std::string& call) const;

  Bytes answer(const Service& request);
  Bytes answer_download(unsigned reference, const Bytes& block);
  T_PNAK_WAIT_OBJECT pending() const;

  std::recursive_mutex mutex_;
  std::condition_variable_any changed_;
  bool is_started_ = false;
  bool is_stopped_ = false;
  bool is_idle_ = false;
  bool has_new_mode_ = false;
  bool has_new_states_ = false;
  int passes_ = 0;
  std::vector<Service> confirmations_;
  orv::Replacement<orv::profinet::Stack> replacement_{orv::profinet::active_stack, *this};
};

}  // namespace test::profinet
