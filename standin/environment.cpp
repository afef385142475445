#include "standin/environment.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "shm/sect.h"
#include "standin/log_reader.h"

namespace fs = std::filesystem;

namespace standin {
namespace {

/// How many messages a queue may hold in a private namespace. The system's default of 10 loses log lines.
constexpr int kQueueLimit = 1024;

constexpr std::string_view kDirectoryPrefix = "orvanta.";
constexpr std::string_view kClaim = "claim";
/// What a claim is called until it holds the bus identity and is locked.
constexpr std::string_view kClaimDraft = "claim.new";

void set_variable(const std::string& name, const char* value) {
  if (value != nullptr) {
    setenv(name.c_str(), value, 1);
  } else {
    unsetenv(name.c_str());
  }
}

/// Where private directories are made, and where abandoned ones are looked for.
fs::path parent_directory() {
  const char* directory = std::getenv("TMPDIR");
  return directory != nullptr && *directory != '\0' ? directory : "/tmp/";
}

fs::path make_directory() {
  std::string name = (parent_directory() / kDirectoryPrefix).string().append("XXXXXX");
  if (mkdtemp(name.data()) == nullptr) {
    const int error = errno;
    throw unusable_directory(error, parent_directory().string());
  }
  return name;
}

/// The first three digits tell this process's nodes apart, as section names need; the rest tells processes apart, as
/// the name of the log queue needs.
std::string new_bus_id() {
  static std::atomic<unsigned> nodes;
  return std::to_string(100 + nodes++ % 100) + std::to_string(getpid());
}

/// The files that `Walk` finds in `directory` and that may be anchors, which are empty.
template <class Walk>
std::vector<fs::path> empty_files(const fs::path& directory) {
  std::vector<fs::path> files;
  std::error_code error;
  for (Walk entry(directory, error); !error && entry != Walk(); entry.increment(error)) {
    std::error_code vanished;
    if (fs::is_regular_file(entry->symlink_status(vanished)) && entry->file_size(vanished) == 0) {
      files.push_back(entry->path());
    }
  }
  return files;
}

std::vector<fs::path> anchors_of_node() {
  orv_tFileName directory;
  if (!orv::shm::make_node_path(directory, "")) return {};

  const std::string bus_suffix(orv::shm::anchor_of(""));
  std::vector<fs::path> anchors = empty_files<fs::directory_iterator>(directory);
  std::erase_if(anchors, [&](const fs::path& file) {
    const std::string name = file.filename();
    return !name.starts_with("orv_") || !name.ends_with(bus_suffix);
  });
  return anchors;
}

/// The process that made the segment of `anchor`, or else the last one to attach or detach it, while any has it
/// attached; 0 if none has.
pid_t attacher_of(const fs::path& anchor) {
  shmid_ds segment{};
  const int id = shmget(orv::shm::key_of(anchor.c_str()), 0, 0);
  if (id == -1 || shmctl(id, IPC_STAT, &segment) != 0 || segment.shm_nattch == 0) return 0;
  return fs::exists("/proc/" + std::to_string(segment.shm_cpid)) ? segment.shm_cpid : segment.shm_lpid;
}

void remove_directory(const fs::path& directory, const std::string& bus_id) {
  for (const fs::path& anchor : empty_files<fs::recursive_directory_iterator>(directory))
    orv::shm::remove_section(anchor.c_str());

  if (!bus_id.empty()) {
    const ScopedVariable own_bus("ORV_BUS_ID", bus_id.c_str());
    remove_unheld_log_queue();
  }

  std::error_code ignored;
  fs::remove_all(directory, ignored);
}

/// A claim is a file that holds the node's bus identity. It is locked before it gets its name, and for as long as its
/// owner lives: one that is empty or cannot be read, and that nobody holds, is what a killed node has left all the
/// same.
void remove_if_abandoned(const fs::path& directory) {
  struct stat status {};
  if (lstat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return;

  const orv::Descriptor claim(open((directory / kClaim).c_str(), O_RDONLY | O_CLOEXEC));
  if (!claim || flock(claim.get(), LOCK_EX | LOCK_NB) != 0) return;

  std::string bus_id;
  std::ifstream(directory / kClaim) >> bus_id;
  remove_directory(directory, bus_id);
}

/// False, with `errno` set, unless all of `text` has been written.
bool write_text(const orv::Descriptor& file, const std::string& text) {
  const ssize_t written = write(file.get(), text.data(), text.size());
  if (written >= 0 && static_cast<std::size_t>(written) != text.size()) errno = ENOSPC;
  return written >= 0 && static_cast<std::size_t>(written) == text.size();
}

/// Lets an ordinary user make the IPC namespace, and stay who they are.
bool enter_through_user_namespace() {
  const uid_t user = geteuid();
  const gid_t group = getegid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWIPC) != 0) return false;

  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << user << ' ' << user << " 1";
  std::ofstream("/proc/self/gid_map") << group << ' ' << group << " 1";
  return true;
}

}  // namespace

ScopedVariable::ScopedVariable(std::string name, const char* value) : name_(std::move(name)) {
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  set_variable(name_, value);
}

ScopedVariable::~ScopedVariable() { set_variable(name_, previous_ ? previous_->c_str() : nullptr); }

PrivateDirectory::PrivateDirectory()
    : path_(make_directory()),
      bus_id_(new_bus_id()),
      creator_(getpid()),
      directory_variable_("TMPDIR", nullptr),
      bus_variable_("ORV_BUS_ID", nullptr) {
  select();
}

PrivateDirectory::~PrivateDirectory() {
  if (getpid() == creator_) remove_directory(path_, bus_id_);
}

void PrivateDirectory::select() const {
  set_variable("TMPDIR", (path_.string() + "/").c_str());
  set_variable("ORV_BUS_ID", bus_id_.c_str());
}

void PrivateDirectory::claim() {
  const fs::path draft = path_ / kClaimDraft;
  const fs::path file = path_ / kClaim;
  claim_.reset(open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!claim_ || flock(claim_.get(), LOCK_EX) != 0 || !write_text(claim_, bus_id_) ||
      rename(draft.c_str(), file.c_str()) != 0) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(), "cannot write " + file.string());
  }
}

void remove_abandoned_directories() {
  std::error_code error;
  for (fs::directory_iterator entry(parent_directory(), error), end; !error && entry != end; entry.increment(error)) {
    if (entry->path().filename().string().starts_with(kDirectoryPrefix)) remove_if_abandoned(entry->path());
  }
}

std::system_error unusable_directory(int error, const std::string& directory) {
  const char* variable = std::getenv("TMPDIR");
  const bool named = variable != nullptr && *variable != '\0';
  return {error, std::generic_category(), named ? "TMPDIR " + directory : directory};
}

bool enter_private_ipc_namespace() {
  if (unshare(CLONE_NEWIPC) != 0 && !enter_through_user_namespace()) return false;

  std::ofstream("/proc/sys/fs/mqueue/msg_max") << kQueueLimit;
  return true;
}

pid_t node_attacher() {
  for (const fs::path& anchor : anchors_of_node()) {
    if (const pid_t attacher = attacher_of(anchor); attacher != 0) return attacher;
  }
  return 0;
}

void remove_node_remains() {
  for (const fs::path& anchor : anchors_of_node()) orv::shm::remove_section(anchor.c_str());
}

}  // namespace standin
