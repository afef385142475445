#include "standin/log_reader.h"

#include <fcntl.h>
#include <mqueue.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace standin {
namespace {

/// A deep queue loses no line of a burst, but the system limits the depth of one queue and the bytes of all of a
/// user's.
constexpr long kDepths[] = {128, 32, 10, 4};

/// The process that holds the lock on the open `queue`, as the system lists it, or 0.
pid_t holder_of(const orv::Descriptor& queue) {
  struct stat status {};
  if (fstat(queue.get(), &status) != 0) return 0;

  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%lu ", major(status.st_dev), minor(status.st_dev),
                static_cast<unsigned long>(status.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    const std::size_t at = line.find(file);
    if (at == std::string::npos || line.find("FLOCK") == std::string::npos) continue;

    const std::size_t pid_end = line.find_last_not_of(' ', at);
    return std::atoi(line.c_str() + line.find_last_of(' ', pid_end) + 1);
  }
  return 0;
}

std::string program_of(pid_t pid) {
  std::string name;
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

std::string taken_text(const std::string& bus, pid_t holder) {
  std::string text = "bus " + bus + " is taken";
  if (holder != 0) text += " by process " + std::to_string(holder) + " (" + program_of(holder) + ")";
  return text;
}

[[noreturn]] void refuse_taken_bus(const orv::Descriptor& queue) {
  const char* bus = std::getenv("ORV_BUS_ID");
  throw BusTaken(bus != nullptr ? bus : "", holder_of(queue));
}

/// True if `queue` is the one that `name` opens.
bool is_named(const orv::Descriptor& queue, const std::string& name) {
  const orv::Descriptor named(mq_open(name.c_str(), O_RDONLY | O_NONBLOCK));
  struct stat held {};
  struct stat found {};
  return named && fstat(queue.get(), &held) == 0 && fstat(named.get(), &found) == 0 && held.st_ino == found.st_ino &&
         held.st_dev == found.st_dev;
}

/// A reader holds its queue's lock for as long as its process lives, so a queue that nobody holds is one that a killed
/// reader has left: it is taken over, and what it still holds is dropped. No reader removes a queue that it does not
/// hold.
orv::Descriptor take_queue(const std::string& name) {
  for (const long depth : kDepths) {
    mq_attr attributes{.mq_maxmsg = depth, .mq_msgsize = sizeof(errh_sMsg)};
    // Until the lock, a node that removes unheld queues may remove the one just made, which no writer would then find.
    orv::Descriptor queue;
    do {
      queue.reset(mq_open(name.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK, 0660, &attributes));
      if (queue && flock(queue.get(), LOCK_EX | LOCK_NB) != 0) refuse_taken_bus(queue);
    } while (queue && !is_named(queue, name));
    if (!queue) continue;

    errh_sMsg stale;
    while (mq_receive(queue.get(), reinterpret_cast<char*>(&stale), sizeof stale, nullptr) >= 0) continue;
    return queue;
  }
  // The system says so too when the queues of all of a user's processes hold as many bytes as they may.
  if (errno == EMFILE) throw std::system_error(errno, std::generic_category(), name + " (ulimit -q, or descriptors)");
  throw std::system_error(errno, std::generic_category(), name);
}

orv::Descriptor create_event() {
  orv::Descriptor event(eventfd(0, EFD_CLOEXEC));
  if (!event) throw std::system_error(errno, std::generic_category(), "eventfd");
  return event;
}

}  // namespace

pid_t lock_holder(const orv::Descriptor& file) { return holder_of(file); }

BusTaken::BusTaken(const std::string& bus, pid_t holder) : std::runtime_error(taken_text(bus, holder)) {}

std::string LogMessage::text() const { return line.substr(std::min(line.size(), orv::kLogHeaderLength)); }

pid_t LogMessage::pid() const {
  constexpr std::size_t kEnd = orv::kLogPidColumn + orv::kLogPidWidth;
  return line.size() < kEnd ? 0 : std::atoi(line.substr(orv::kLogPidColumn, orv::kLogPidWidth).c_str());
}

LogReader::LogReader(Handler handler)
    : handler_(std::move(handler)),
      name_(orv::log_queue_name()),
      stop_(create_event()),
      queue_(take_queue(name_)),
      thread_(&LogReader::read_until_stopped, this) {}

LogReader::~LogReader() {
  mq_unlink(name_.c_str());
  eventfd_write(stop_.get(), 1);
  thread_.join();
}

void LogReader::drain() {
  const std::scoped_lock lock(reading_);

  for (;;) {
    errh_sMsg message{};
    const ssize_t size = mq_receive(queue_.get(), reinterpret_cast<char*>(&message), sizeof message, nullptr);
    if (size < 0) return;

    const std::size_t length = std::clamp<ssize_t>(size - ssize_t{offsetof(errh_sMsg, str)}, 0, sizeof message.str);
    handler_({message.message_type, message.sts, message.anix, message.severity, {message.str, length}});
  }
}

void LogReader::read_until_stopped() {
  pollfd sources[] = {{stop_.get(), POLLIN, 0}, {queue_.get(), POLLIN, 0}};
  while (sources[0].revents == 0) {
    poll(sources, std::size(sources), -1);
    drain();
  }
}

bool remove_unheld_log_queue() {
  const std::string name = orv::log_queue_name();
  const orv::Descriptor queue(mq_open(name.c_str(), O_RDONLY | O_NONBLOCK));
  if (!queue || flock(queue.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // Its reader may have removed it since, and a new one made another under the name.
  return is_named(queue, name) && mq_unlink(name.c_str()) == 0;
}

}  // namespace standin
