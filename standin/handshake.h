// The init process's side of starting and stopping a node's PLC processes:
//
//     handshake.launch(executable, "Plc");
//     handshake.initialise();
//     handshake.start();
//     ...
//     handshake.stop();
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "standin/log_reader.h"
#include "standin/node.h"
#include "standin/subprocess.h"

namespace standin {

/// The longest that a driver's Init is documented to take: a Modbus TCP server tries a busy port ten times, 10 s apart.
inline constexpr std::chrono::seconds kLongestDriverInit{100};

/// What the rest of a start may take beside the Inits of the drivers.
inline constexpr std::chrono::seconds kRestOfAStart{20};

/// Thrown by a start that all processes have obeyed, but in which one has logged that its I/O failed to initialise.
/// They run their programs without I/O until a stop, a terminate or a reset. `what()` names the process, and gives the
/// line before the failure's, which names the object, and the failure's: "plc_0517_Plc started without its I/O: Port
/// error for IO modbus tcp server Plant:Node-Server 70000; Failed to inititalize io, %NONAME-W-NOMSG, ...".
class IoNotStarted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// An order goes to all processes that have been launched, and returns when all have obeyed. If one ends instead, or
/// the patience runs out, or a stop is asked for while the processes initialise or start, it throws a
/// `std::runtime_error` that says so, and names the PlcThread objects of the processes that have not answered.
/// Processes that are left are killed with the object.
///
/// The orders come in turn: initialise, start, then stop or terminate, since a process that waits for one obeys no
/// other. One out of turn throws a `std::logic_error` at once, and changes nothing. One that throws leaves them waiting
/// for it still, so that a stop or a terminate that has failed can be given again.
class Handshake {
 public:
  /// The default outwaits the longest Init of a driver, with room for the rest of a start.
  static constexpr std::chrono::milliseconds kPatience = kLongestDriverInit + kRestOfAStart;

  /// Asked while an order to initialise or to start waits: true once a person has asked the node to stop.
  using StopAsked = std::function<bool()>;

  /// Without a `patience` each order waits `kPatience`, but the order to start waits for as many of the longest Inits
  /// as one PlcProcess object has Modbus TCP servers: its threads start their I/O one after another.
  explicit Handshake(Node& node, std::optional<std::chrono::milliseconds> patience = {}, StopAsked stop_asked = {});
  Handshake(const Handshake&) = delete;
  Handshake& operator=(const Handshake&) = delete;
  ~Handshake();

  /// Starts a PLC executable under the name that makes it the process of the PlcProcess object `object`, which is the
  /// last segment of a name. Without one it keeps its own, as rt_plc_core does. The result lasts as long as this
  /// object. A `std::logic_error`, and nothing started, for an object that a process since the last reset has, and
  /// after `initialise` until a stop, a terminate or a reset.
  Subprocess& launch(const std::filesystem::path& executable, const std::string& object = {});

  void initialise();
  /// Throws `IoNotStarted` after a start in which a process has logged that its I/O failed, if the log is watched.
  void start();

  // These two wait until the processes have exited with 0, and leave the node ready for new ones.

  /// With the signals' values saved for the next start.
  void stop();
  void terminate();

  /// Kills what still runs, clears up after it, and leaves the node ready for new processes.
  void reset();

  /// Throws if a process has ended.
  void check_running();

  /// True from a start that all have obeyed until a stop, a terminate or a reset.
  bool is_running() const { return stage_ == Stage::kStop; }

  /// How long the order to start waits for the processes to answer.
  std::chrono::milliseconds patience_of_start() const;

  /// Has `start` watch the node's log, which `take_line` gets; `drain` returns once all that has been logged so far
  /// has been taken. A `PlcNode` does so for its handshake.
  void watch_log(std::function<void()> drain);

  /// Each line of the node's log, from the thread that reads it.
  void take_line(const LogMessage& message);

 private:
  /// The order that the processes since the last reset wait for.
  enum class Stage { kInitialise, kStart, kStop };

  struct Launched {
    Subprocess* process;
    orv_tOid object;  ///< Its PlcProcess object, if it has one.
    unsigned own_bit;
  };

  /// Throws unless the processes wait for the order `what`, which `stage` names.
  void require(Stage stage, const char* what) const;
  /// What the processes wait for now.
  const char* awaited() const;
  void order(int flag, int answer, const char* what, std::chrono::milliseconds patience);
  [[noreturn]] void give_up(int missing_bits, const char* what, const std::string& why) const;
  void await_exits();
  /// Throws `IoNotStarted` if a process has logged since the start began that its I/O failed.
  void require_io_started();

  /// How long the orders but the one to start wait.
  std::chrono::milliseconds patience() const { return patience_.value_or(kPatience); }

  Node& node_;
  std::optional<std::chrono::milliseconds> patience_;  ///< As given.
  StopAsked stop_asked_;
  std::deque<Subprocess> processes_;
  std::vector<Launched> current_;  ///< Those since the last reset.
  Stage stage_ = Stage::kInitialise;

  /// What the log has told during the last start. Value-initialised: an initialiser here would keep `std::optional`
  /// from making one inside the class.
  struct StartLog {
    std::map<pid_t, std::string> last_texts;  ///< Of each process that has logged.
    pid_t failed;                             ///< The first whose I/O has failed, or 0.
    std::string failure;                      ///< Its line before the failure's, and that one.
  };
  std::function<void()> drain_log_;
  std::mutex start_log_mutex_;
  std::optional<StartLog> start_log_;  ///< From the order to start until it has been answered.
};

}  // namespace standin
