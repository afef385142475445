// A Softing board that is in use for as long as it lives. Any thread may call it.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <optional>

#include "drivers/profibus/softing_board.h"
#include "tests/support/bytes.h"

namespace test {

/// It confirms every request but an FDL telegram, and gives the slaves places in its images as they are asked for.
/// Any call to a board that is not open fails the test.
class FakeSoftingBoard final : public orv::profibus::SoftingBoard {
 public:
  static constexpr int kImageSize = 1024;

  struct Request {
    int layer;
    int service;
    Bytes data;
    int invoke_id = 0;

    bool operator==(const Request&) const = default;
    friend void PrintTo(const Request& request, std::ostream* out);
  };

  struct Event {
    int layer;
    int service;
    int primitive;
    Bytes data;
    int result = 0;
    int invoke_id = 0;
  };

  enum class Answer { kPositive, kNegative, kWithheld, kNotSent };

  /// How the next requests of `service` are dealt with, one each.
  void answer(int service, std::initializer_list<Answer> answers);

  void inject(Event event);
  void inject_receive_error();
  bool has_events() const;

  /// Those since the last call.
  std::vector<Request> take_requests();
  std::vector<int> take_services();

  bool is_open() const;

  // These are for the scan thread, which is the test's own.
  std::optional<int> opened_board;
  bool can_open = true;
  bool can_write = true;
  std::map<int, std::pair<int, int>> slave_sizes;  ///< By address: the bytes of input and of output.
  Bytes inputs = Bytes(kImageSize);
  Bytes outputs = Bytes(kImageSize);

 private:
  int profi_init(std::uint8_t board) override;
  int profi_end() override;
  int profi_snd_req_res(const orv::profibus::T_PROFI_SERVICE_DESCR& descriptor, orv::ByteView data) override;
  int profi_rcv_con_ind(orv::profibus::T_PROFI_SERVICE_DESCR* descriptor, std::uint8_t* buffer,
                        std::uint16_t* length) override;
  int profi_get_data(std::uint8_t data_id, std::uint16_t offset, orv::ByteSpan to) override;
  int profi_set_data(std::uint8_t data_id, std::uint16_t offset, orv::ByteView from) override;

  Answer next_answer(int service);
  Bytes place_slave(int address);

  mutable std::mutex mutex_;
  bool is_open_ = false;
  std::vector<Request> requests_;
  std::deque<std::optional<Event>> events_;  ///< An empty one is a receive error.
  std::map<int, std::deque<Answer>> answers_;
  int inputs_end_ = 300;  ///< The two differ, and need both their bytes.
  int outputs_end_ = 600;
  orv::Replacement<SoftingBoard> replacement_{orv::profibus::softing_board, *this};
};

}  // namespace test
