// What the master needs of the Softing PROFIBUS Linux API. No call carries a handle, so a process has one open board.
#pragma once

#include "base/bytes.h"
#include "base/replaceable.h"

namespace orv::profibus {

/// Goes with every request, confirmation and indication.
struct T_PROFI_SERVICE_DESCR {
  std::uint16_t comm_ref;
  std::uint8_t layer;
  std::uint8_t service;
  std::uint8_t primitive;
  std::int8_t invoke_id;  ///< A confirmation has that of its request.
  std::int16_t result;    ///< 0 is positive.
};
static_assert(sizeof(T_PROFI_SERVICE_DESCR) == 8);

/// The library's arguments that the master always gives as 0 are left out. The master never calls from two threads at
/// once.
class SoftingBoard {
 public:
  static constexpr int kOk = 0;
  static constexpr int kNothingPending = 0;
  static constexpr int kReceived = 1;
  static constexpr int kNoBoard = -1;  ///< Any result but those above is an error; this one is our own.

  /// The `data_id` of the slaves' process images.
  static constexpr std::uint8_t kDpImage = 128;

  /// `board` counts from 0.
  virtual int profi_init(std::uint8_t board) = 0;
  virtual int profi_end() = 0;

  /// `data` is the service's record of softing_records.h, and what follows it.
  virtual int profi_snd_req_res(const T_PROFI_SERVICE_DESCR& descriptor, ByteView data) = 0;

  /// Fetches one confirmation or indication without waiting. `*length` is the size of `buffer` before, and the number
  /// of bytes in it afterwards.
  virtual int profi_rcv_con_ind(T_PROFI_SERVICE_DESCR* descriptor, std::uint8_t* buffer, std::uint16_t* length) = 0;

  virtual int profi_get_data(std::uint8_t data_id, std::uint16_t offset, ByteSpan inputs) = 0;
  virtual int profi_set_data(std::uint8_t data_id, std::uint16_t offset, ByteView outputs) = 0;

 protected:
  ~SoftingBoard() = default;
};

/// By default there is no board, and every call fails.
extern Replaceable<SoftingBoard> softing_board;

}  // namespace orv::profibus
