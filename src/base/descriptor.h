// Owners of open files.
#pragma once

#include <cstdio>
#include <memory>
#include <utility>

namespace orv {

/// Owns a file descriptor, or none.
class Descriptor {
 public:
  Descriptor() = default;
  /// Takes the result of `open`, `socket` and their kin, -1 included.
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.release()) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    reset(other.release());
    return *this;
  }
  ~Descriptor() { reset(); }

  explicit operator bool() const { return fd_ >= 0; }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

  /// Closes what it holds and takes `fd`. Leaves `errno` as it was, so that a failure can still be reported.
  void reset(int fd = -1);

 private:
  int fd_ = -1;
};

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

/// Owns a stream of the C library.
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace orv
