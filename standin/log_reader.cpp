#include "standin/log_reader.h"

#include <fcntl.h>
#include <mqueue.h>
#include <poll.h>
#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace standin {
namespace {

/// A deep queue loses no line of a burst, but the system limits the depth of one queue and the bytes of all of a
/// user's.
constexpr long kDepths[] = {128, 32, 10, 4};

orv::Descriptor create_queue(const std::string& name) {
  mq_unlink(name.c_str());  // A reader that was killed leaves its queue behind.

  for (const long depth : kDepths) {
    mq_attr attributes{.mq_maxmsg = depth, .mq_msgsize = sizeof(errh_sMsg)};
    orv::Descriptor queue(mq_open(name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NONBLOCK, 0660, &attributes));
    if (queue) return queue;
  }
  throw std::system_error(errno, std::generic_category(), name);
}

orv::Descriptor create_event() {
  orv::Descriptor event(eventfd(0, EFD_CLOEXEC));
  if (!event) throw std::system_error(errno, std::generic_category(), "eventfd");
  return event;
}

}  // namespace

std::string LogMessage::text() const { return line.substr(std::min(line.size(), orv::kLogHeaderLength)); }

LogReader::LogReader(Handler handler)
    : handler_(std::move(handler)),
      name_(orv::log_queue_name()),
      stop_(create_event()),
      queue_(create_queue(name_)),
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

}  // namespace standin
