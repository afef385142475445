/*
 * Collects what the process logs in two vectors, one of lines and one of statuses, behind a single
 * mutex, so that a test can look while other threads log. The readers return copies made under the
 * lock. Both senders compare process ids before they lock, which keeps a forked child away from
 * the mutex.
 */
#include "tests/support/log_capture.h"

#include <algorithm>
#include <cstdio>

namespace test {

std::vector<std::string> LogCapture::lines() const {
  const std::scoped_lock lock(mutex_);
  return lines_;
}

std::vector<orv_tStatus> LogCapture::statuses() const {
  const std::scoped_lock lock(mutex_);
  return statuses_;
}

int LogCapture::count(std::string_view text) const {
  const std::scoped_lock lock(mutex_);
  const auto holds_text = [text](const std::string& line) { return line.find(text) != std::string::npos; };
  return static_cast<int>(std::ranges::count_if(lines_, holds_text));
}

void LogCapture::clear() {
  const std::scoped_lock lock(mutex_);
  lines_.clear();
  statuses_.clear();
}

void LogCapture::send_line(std::string_view line, char severity, orv_tStatus /*sts*/, errh_eAnix /*anix*/) {
  const std::string_view text = line.substr(orv::kLogHeaderLength);
  if (getpid() != owner_) {
    std::fprintf(stderr, "%c %.*s\n", severity, static_cast<int>(text.size()), text.data());
    return;
  }

  // The braces make a string of two characters, as in "E "; parentheses would ask for `severity`
  // blanks, 69 of them for 'E'.
  std::string entry = std::string{severity, ' '}.append(text);

  const std::scoped_lock lock(mutex_);
  lines_.push_back(std::move(entry));
}

void LogCapture::send_status(orv_tStatus sts, errh_eAnix /*anix*/) {
  // In a forked child the mutex may be held by a thread that was left behind.
  if (getpid() != owner_) return;

  const std::scoped_lock lock(mutex_);
  statuses_.push_back(sts);
}

}  // namespace test
