/*
 * Supplies the board that answers while no other is put in its place: each call returns `kNoBoard`
 * at once and leaves its output arguments untouched. Callers therefore go through `hilscher_board`
 * without asking first whether there is a board, and a missing one takes the path of a failed
 * call.
 */
#include "drivers/profibus/hilscher_board.h"

namespace orv::profibus {
namespace {

class NoBoard final : public HilscherBoard {
  int DevOpenDriver() override { return kNoBoard; }
  int DevCloseDriver() override { return kNoBoard; }
  int DevInitBoard(Device) override { return kNoBoard; }
  int DevExitBoard(Device) override { return kNoBoard; }
  int DevPutTaskParameter(Device, int, ByteView) override { return kNoBoard; }
  int DevReset(Device, int, Timeout) override { return kNoBoard; }
  int DevGetInfo(Device, int, ByteSpan) override { return kNoBoard; }
  int DevGetTaskState(Device, int, ByteSpan) override { return kNoBoard; }
  int DevPutMessage(Device, const RCS_MESSAGE&, Timeout) override { return kNoBoard; }
  int DevGetMessage(Device, RCS_MESSAGE*, Timeout) override { return kNoBoard; }
  int DevTriggerWatchDog(Device, int, std::uint16_t*) override { return kNoBoard; }
  int DevExchangeIO(Device, std::uint16_t, ByteView, std::uint16_t, ByteSpan, Timeout) override { return kNoBoard; }
};

// Constant initialization lets code that runs during static initialization already find it.
constinit NoBoard no_board;

}  // namespace

constinit Replaceable<HilscherBoard> hilscher_board(no_board);

}  // namespace orv::profibus
