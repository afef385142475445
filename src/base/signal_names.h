// What a person reads for a signal that ended a process.
#pragma once

namespace orv {

/// Room for the longest text that `signal_name` gives.
struct SignalName {
  char text[48];
};

/// The signal's name and what it stands for, as "SIGSEGV (segmentation fault)", or "signal 42" for one that has no
/// name here. Safe inside a signal handler: it neither allocates nor locks.
SignalName signal_name(int signal);

}  // namespace orv
