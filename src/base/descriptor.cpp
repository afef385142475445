#include "base/descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace orv {

void Descriptor::reset(int fd) {
  const int error = errno;
  if (fd_ >= 0) close(fd_);
  fd_ = fd;
  errno = error;
}

}  // namespace orv
