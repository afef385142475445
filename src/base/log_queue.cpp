#include "base/log_queue.h"

#include <fcntl.h>
#include <mqueue.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"

namespace orv {
namespace {

class LogQueue final : public LogTarget {
 public:
  void open() override {
    const std::string name = log_queue_name();
    priority_ = static_cast<unsigned>(sysconf(_SC_MQ_PRIO_MAX) - 1);
    queue_ = mq_open(name.c_str(), O_WRONLY | O_NONBLOCK);
    if (queue_ != kClosed) return;

    LogLine line;
    print_log_line(errh_Message(line, 'E', "Open messageQ, mq_open(%s)\n%s", name.c_str(), std::strerror(errno)));
  }

  void send_line(std::string_view line, char severity, orv_tStatus sts, errh_eAnix anix) override {
    if (queue_ == kClosed) return print_log_line(line);

    errh_sMsg message{errh_eMsgType_Log, sts, anix, severity};
    copy_text(message.str, line);
    send(message, offsetof(errh_sMsg, str) + text_of(message.str).size());
  }

  void send_status(orv_tStatus sts, errh_eAnix anix) override {
    if (queue_ != kClosed) send({errh_eMsgType_Status, sts, anix}, offsetof(errh_sMsg, severity));
  }

 private:
  static constexpr mqd_t kClosed = -1;

  void send(const errh_sMsg& message, std::size_t size) {
    const auto* bytes = reinterpret_cast<const char*>(&message);
    if (mq_send(queue_, bytes, std::min(size, kMaxLogMessageSize), priority_) == 0) return;

    // A reader that has stopped must not turn every line into a write to the terminal.
    if (last_error_.exchange(errno) != errno) std::perror("mq_send");
  }

  std::atomic<mqd_t> queue_ = kClosed;
  unsigned priority_ = 0;
  std::atomic<int> last_error_ = 0;
};

constinit LogQueue log_queue;

}  // namespace

constinit Replaceable<LogTarget> log_target(log_queue);

std::string log_queue_name() {
  const char* bus = std::getenv("ORV_BUS_ID");
  return std::string("/orvlogqueue") + "_" + (bus != nullptr ? bus : "");
}

void print_log_line(std::string_view line) {
  std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stdout);
}

}  // namespace orv
