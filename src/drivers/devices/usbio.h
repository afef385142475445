// What the USB-IO rack MotionControl_USB, which finds the boards, and its MotionControl_USBIO cards keep.
#pragma once

#include <array>
#include <optional>

#include "io/io.h"

namespace orv::devices::usbio {

inline constexpr int kMaxBoards = 50;
inline constexpr int kPorts = 3;

/// The rack's open boards, from slot 0 on.
struct io_sLocalUSB {
  std::array<int, kMaxBoards> USB_Handle;                   ///< 0 in a free slot.
  std::array<std::optional<orv_tUInt32>, kMaxBoards> snum;  ///< None in a free slot, or if the board did not tell.
};

/// What each bit of a port is used for.
struct PortUse {
  int diMask;
  int doMask;
  int aiMask;  ///< Port B only.
  int aoMask;  ///< Port C only.
};

/// A card's driver data.
struct io_sLocal {
  int USB_Handle;
  int Idx;  ///< The rack's slot of the board.
  std::array<PortUse, kPorts> ports;
  bool portC_hasIi;
  bool Disconnected;       ///< Read and Write search for the board first. The driver never sets it.
  orv_tTime ConnectRetry;  ///< That search waits until a second after this time of the monotonic clock.
};

/// Boards that a search has no use for. The library hands out the first board that is not open, so they must stay open
/// until the search is over.
template <std::size_t kCapacity>
class PassedBoards {
 public:
  void add(int handle) { handles_[count_++] = handle; }
  std::span<int> handles() { return std::span(handles_).first(count_); }

 private:
  std::array<int, kCapacity> handles_{};
  std::size_t count_ = 0;
};

/// The serial number of the board that `card` stands for; none for a card of another driver.
std::optional<orv_tUInt32> serial_number_of(const io_sCard& card);

}  // namespace orv::devices::usbio
