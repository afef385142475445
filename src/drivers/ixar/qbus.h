// The bus of the local rack, on which every card register is a 16-bit word at an address.
#pragma once

#include <sys/types.h>

#include "base/replaceable.h"
#include "base/types.h"

namespace orv::ixar {

/// What the bus device is given for one transfer.
struct qbus_io_read {
  orv_tUInt32 Address;
  orv_tUInt32 Data;  ///< The cards use the low 16 bits.
};
using qbus_io_write = qbus_io_read;
static_assert(sizeof(qbus_io_read) == 8 && offsetof(qbus_io_read, Data) == 4);

class Qbus {
 public:
  /// A descriptor for the other calls, or -1.
  virtual int open() = 0;
  virtual void close(int fd) = 0;

  // Each moves one register, and returns the number of bytes moved or -1.
  virtual ssize_t read(int fd, qbus_io_read* record) = 0;
  virtual ssize_t write(int fd, const qbus_io_write& record) = 0;

 protected:
  ~Qbus() = default;
};

/// The device file "/dev/qbus", unless it is replaced.
extern Replaceable<Qbus> qbus;

/// Owns a descriptor of `qbus`, or none.
class QbusDescriptor {
 public:
  QbusDescriptor() = default;
  QbusDescriptor(const QbusDescriptor&) = delete;
  QbusDescriptor& operator=(const QbusDescriptor&) = delete;
  ~QbusDescriptor() { close(); }

  bool open();
  void close();

  int get() const { return fd_; }  ///< -1 when closed.

 private:
  int fd_ = -1;
};

}  // namespace orv::ixar
