// All that a PLC process needs around it, in one object.
#pragma once

#include <atomic>
#include <chrono>
#include <optional>

#include "base/descriptor.h"
#include "standin/environment.h"
#include "standin/fatal_echo.h"
#include "standin/handshake.h"
#include "standin/log_reader.h"
#include "standin/stop_signals.h"

namespace standin {

/// A loaded node with its signals started and its log being read. The status that a process reports goes into its slot
/// of the Node object. Fatal lines also go to standard error, whatever `on_line` does with them. One in a process, made
/// before that first logs.
///
///     standin::PlcNode node(plant, print_line);
///     node.handshake().launch("bin/my_plc", "Plc");
///     node.handshake().initialise();
///     node.handshake().start();
///     while (!node.wait_for_stop(std::chrono::seconds(1))) node.handshake().check_running();
///
/// Its destructor stops a PLC that still runs, with the signals' values saved, and takes the node away.
class PlcNode {
 public:
  struct Options {
    /// Gives the node an IPC namespace of its own where the system allows one, and a directory of its own under
    /// `TMPDIR` (else /tmp), which the next node's start removes should this process be killed; it first removes what
    /// killed nodes have left there, and puts the node on a new bus. Make the node before any thread of your own, which
    /// would stay outside the namespace. Without it the node takes `TMPDIR` and `ORV_BUS_ID` as they are.
    bool own_directory = true;

    /// SIGINT, SIGTERM, SIGHUP and SIGPIPE ask for a stop, which `wait_for_stop` returns, instead of ending the
    /// process; during an order to initialise or start, the order throws. The thread that makes the node must be the
    /// one that waits.
    bool stop_on_signals = true;
  };

  /// `description` must outlive the node. `on_line` gets every log line of the node, on another thread. Throws
  /// `BusTaken`, having changed nothing, if a live node holds the bus, or a live process the sections that the bus
  /// names under `TMPDIR`, or another start of the bus there has held them for 1 s and then 5 s more, having said so
  /// on standard error; a `std::runtime_error` at once if the bus's lock file there is not a regular file of this
  /// user's; and a `std::system_error` if the node cannot write into that directory. What a killed node has left there
  /// is removed.
  PlcNode(Description& description, LogReader::Handler on_line, Options options);
  PlcNode(Description& description, LogReader::Handler on_line) : PlcNode(description, std::move(on_line), {}) {}
  ~PlcNode();

  Node& node() { return node_; }
  Handshake& handshake() { return handshake_; }
  orv_sClass_IOHandler& io_handler() { return io_handler_; }

  /// True once a stop has been asked for, now or within `patience`. Without `stop_on_signals` it sleeps through
  /// `patience` and returns false.
  bool wait_for_stop(std::chrono::milliseconds patience);

  /// Returns when all that has been logged so far has been handled.
  void drain_log() { log_.drain(); }

  /// The last status that the process with this index has reported, or 0.
  orv_tStatus status_of(errh_eAnix anix);

 private:
  /// Made before anything else of the node.
  struct OwnDirectory {
    /// Enters the namespace, and removes what killed nodes have left, before the directory is made.
    struct Preparation {
      Preparation();
    };

    OwnDirectory() { directory.claim(); }

    Preparation preparation;
    PrivateDirectory directory;
  };

  /// Made before the bus is taken and the node loaded.
  struct FreeSections {
    FreeSections();

    /// Until the node's sections are attached: a node of the bus that starts in the same directory meanwhile would
    /// take them for a killed one's, and remove them.
    orv::Descriptor bus_lock;
  };

  void record_status(const LogMessage& report);
  void handle(const LogMessage& message, const LogReader::Handler& on_line);

  std::optional<StopSignals> stop_signals_;  ///< First, before any thread starts.
  std::optional<OwnDirectory> own_directory_;
  FatalEcho fatal_echo_;
  std::atomic<orv_sNode*> body_ = nullptr;  ///< While there is a database: the log is read for longer than that.
  FreeSections free_sections_;  ///< Before the log's queue is taken, which a refused node must leave as it is.
  LogReader log_;
  Node node_;
  orv_sClass_IOHandler& io_handler_;
  Handshake handshake_;
};

}  // namespace standin
