/*
 * Moves card registers through a device file, one whole eight-byte record per read or write call,
 * behind an object that can be replaced.
 */
#include "drivers/ixar/qbus.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace orv::ixar {
namespace {

class DeviceFile final : public Qbus {
 public:
  int open() override { return ::open("/dev/qbus", O_RDWR | O_CLOEXEC); }
  void close(int fd) override { ::close(fd); }
  ssize_t read(int fd, qbus_io_read* record) override { return ::read(fd, record, sizeof *record); }
  ssize_t write(int fd, const qbus_io_write& record) override { return ::write(fd, &record, sizeof record); }
};

constinit DeviceFile device_file;

}  // namespace

// Both objects are constant-initialized, so code that runs before main can already use them.
constinit Replaceable<Qbus> qbus(device_file);

bool QbusDescriptor::open() {
  // A repeated open would otherwise leak the descriptor held so far.
  close();
  fd_ = qbus->open();
  return fd_ >= 0;
}

void QbusDescriptor::close() {
  // The member is set to -1 before the call, so a second close, such as the destructor's, does
  // nothing.
  if (fd_ >= 0) qbus->close(std::exchange(fd_, -1));
}

}  // namespace orv::ixar
