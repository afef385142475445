#include "standin/plc_node.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "shm/sect.h"

namespace standin {
namespace {

/// How long a start waits for another start of its bus in the same directory, which holds the lock while it loads:
/// first without a word, as for a load, then after saying so.
constexpr std::chrono::seconds kBusLockQuietPatience{1};
constexpr std::chrono::seconds kBusLockPatience{5};
constexpr std::chrono::milliseconds kBusLockSlice{10};

/// The bus as the names of its sections hold it, without the underscore in front.
std::string section_bus() { return orv::shm::anchor_of("").text + 1; }

/// The name of `user`, or else its number.
std::string user_name(uid_t user) {
  char strings[4096];
  passwd account{};
  passwd* found = nullptr;
  getpwuid_r(user, &account, strings, sizeof strings, &found);
  return found != nullptr ? account.pw_name : std::to_string(user);
}

[[noreturn]] void refuse_lock_file(const std::string& file, uid_t owner) {
  throw std::runtime_error(file + ", the lock of bus " + section_bus() +
                           ", is not a regular file of this user's: its owner is " + user_name(owner));
}

/// Another user may hold a lock file of theirs for as long as they like, and nobody can lock one that is not a regular
/// file: either would hold up every start of the bus, which no wait would mend.
void refuse_unless_own_file(const std::string& file, const orv::Descriptor& lock) {
  struct stat status {};
  if (fstat(lock.get(), &status) != 0 || (S_ISREG(status.st_mode) && status.st_uid == geteuid())) return;
  refuse_lock_file(file, status.st_uid);
}

/// Throws for a directory in which a node could not make its anchor files, where it would end by a bugcheck with its
/// log queue left behind, and for a lock file that is not this user's.
orv::Descriptor open_lock_file(const char* directory, const std::string& file) {
  // Without waiting for a writer, should the file be a FIFO.
  orv::Descriptor lock(open(file.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (!lock) {
    const int error = errno;
    // A directory, a link or another user's file there, in a directory that is fine otherwise.
    struct stat status {};
    if (access(directory, W_OK | X_OK) == 0 && lstat(file.c_str(), &status) == 0) refuse_lock_file(file, status.st_uid);
    throw unusable_directory(error, directory);
  }
  if (access(directory, W_OK | X_OK) != 0) {
    const int error = errno;
    throw unusable_directory(error, directory);
  }
  refuse_unless_own_file(file, lock);
  return lock;
}

/// A file of the bus's own in `directory`, so that a lock on the directory, or a start of another bus, holds up no
/// start. Throws as `open_lock_file` does, and `BusTaken` if another start holds the lock beyond `kBusLockPatience`.
orv::Descriptor lock_bus(const char* directory) {
  const std::string file = (std::filesystem::path(directory) / ("orvlock_" + section_bus())).string();
  orv::Descriptor lock = open_lock_file(directory, file);

  const auto locks_within = [&](std::chrono::steady_clock::duration patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return true;
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(kBusLockSlice);
    }
  };
  if (locks_within(kBusLockQuietPatience)) return lock;

  std::fprintf(stderr, "waiting up to %lld s more for %s, the lock of bus %s\n",
               static_cast<long long>(kBusLockPatience.count()), file.c_str(), section_bus().c_str());
  if (locks_within(kBusLockPatience)) return lock;
  throw BusTaken(section_bus() + " in " + directory, lock_holder(lock));
}

}  // namespace

PlcNode::OwnDirectory::Preparation::Preparation() {
  enter_private_ipc_namespace();
  remove_abandoned_directories();
}

/// Sections are named by the first three characters of the bus, and a node of the same bus holds its log queue: one
/// whose sections nobody has attached has been killed.
PlcNode::FreeSections::FreeSections() : bus_lock(lock_bus(orv::shm::node_directory())) {
  if (const pid_t holder = node_attacher(); holder != 0)
    throw BusTaken(section_bus() + " in " + orv::shm::node_directory(), holder);
  remove_node_remains();
}

PlcNode::PlcNode(Description& description, LogReader::Handler on_line, Options options)
    : stop_signals_(options.stop_on_signals ? std::make_optional<StopSignals>() : std::nullopt),
      own_directory_(options.own_directory ? std::make_optional<OwnDirectory>() : std::nullopt),
      log_([this, on_line = std::move(on_line)](const LogMessage& message) { handle(message, on_line); }),
      node_(description, true),
      io_handler_(start_signals()),
      handshake_(node_, std::nullopt, [this] { return wait_for_stop(std::chrono::milliseconds(0)); }) {
  body_ = &*description.node();
  free_sections_.bus_lock.reset();
  handshake_.watch_log([this] { drain_log(); });

  // Loading logs enough to fill a shallow queue, which would lose a process's first lines.
  drain_log();
}

PlcNode::~PlcNode() {
  if (handshake_.is_running()) {
    try {
      handshake_.stop();
    } catch (const std::exception&) {
      // The handshake kills what still runs, and the process has told why on its way out.
    }
  }
  body_ = nullptr;
  drain_log();
}

bool PlcNode::wait_for_stop(std::chrono::milliseconds patience) {
  if (stop_signals_) return stop_signals_->arrives_within(patience);

  std::this_thread::sleep_for(patience);
  return false;
}

orv_tStatus PlcNode::status_of(errh_eAnix anix) {
  drain_log();
  return std::atomic_ref(body_.load()->ProcStatus[anix - 1]);
}

void PlcNode::handle(const LogMessage& message, const LogReader::Handler& on_line) {
  if (message.type == errh_eMsgType_Status) return record_status(message);
  // The handshake is there for as long as the database is.
  if (body_ != nullptr) handshake_.take_line(message);

  // This process has written its own already.
  if (message.severity == 'F' && message.pid() != getpid()) print_fatal_line(message.line);
  on_line(message);
}

void PlcNode::record_status(const LogMessage& report) {
  orv_sNode* body = body_;
  if (body != nullptr && report.anix > 0 && report.anix <= orv_cProcessSlots)
    std::atomic_ref(body->ProcStatus[report.anix - 1]) = report.sts;
}

}  // namespace standin
