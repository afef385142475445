// Plays the process that carries the redundancy messages between twin nodes.
#pragma once

#include <thread>

#include "base/descriptor.h"

namespace standin {

/// Serves the redundancy queue of this process's node, which it must not outlive. What the PLC threads put there goes
/// to the twin's relay, and what comes from that goes to the receive queue of its priority. A message that has nowhere
/// to go is dropped. The roles are the caller's to set, in the Node object.
class TwinRelay {
 public:
  /// `link` is a connected stream socket, such as one end of a `socketpair`. Throws `std::runtime_error`.
  explicit TwinRelay(orv::Descriptor link);
  TwinRelay(const TwinRelay&) = delete;
  TwinRelay& operator=(const TwinRelay&) = delete;
  ~TwinRelay();

 private:
  orv::Descriptor link_;
  std::thread sender_;
  std::thread receiver_;
};

}  // namespace standin
