// A serial cable between two pseudo-terminals.
#pragma once

#include <string>
#include <thread>

#include "drivers/serial_line.h"

namespace test {

/// What is written to the device at one end is read from the device at the other.
class NullModem {
 public:
  NullModem();
  ~NullModem() { unplug(); }

  const std::string& near_device() const { return near_.path; }
  const std::string& far_device() const { return far_.path; }

  /// The far end, open, for a test that plays the peer itself.
  orv::drivers::SerialLine& far_line() { return far_.line; }

  /// Hangs up on both ends.
  void unplug();

 private:
  struct End {
    End();

    orv::Descriptor master;
    std::string path;
    orv::drivers::SerialLine line;  ///< Keeps the terminal from hanging up between two users.
  };

  void relay(const End& from, const End& to);

  End near_;
  End far_;
  orv::drivers::StopSignal stop_;
  std::thread outward_;
  std::thread inward_;
};

}  // namespace test
