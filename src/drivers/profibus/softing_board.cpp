/*
 * Supplies the default board, whose every call returns kNoBoard, so that callers can use
 * `softing_board` without a null check and opening the bus simply fails until another
 * implementation takes its place.
 */
#include "drivers/profibus/softing_board.h"

namespace orv::profibus {
namespace {

class NoBoard final : public SoftingBoard {
  int profi_init(std::uint8_t) override { return kNoBoard; }
  int profi_end() override { return kNoBoard; }
  int profi_snd_req_res(const T_PROFI_SERVICE_DESCR&, ByteView) override { return kNoBoard; }
  int profi_rcv_con_ind(T_PROFI_SERVICE_DESCR*, std::uint8_t*, std::uint16_t*) override { return kNoBoard; }
  int profi_get_data(std::uint8_t, std::uint16_t, ByteSpan) override { return kNoBoard; }
  int profi_set_data(std::uint8_t, std::uint16_t, ByteView) override { return kNoBoard; }
};

constinit NoBoard no_board;

}  // namespace

constinit Replaceable<SoftingBoard> softing_board(no_board);

}  // namespace orv::profibus
