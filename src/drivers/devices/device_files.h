// How the drivers reach the kernel's device files and sysfs.
#pragma once

#include <fcntl.h>

#include <string>

#include "base/replaceable.h"
#include "drivers/waiting.h"

namespace orv::devices {

/// The flags with which the C library opens a file "for writing".
inline constexpr int kOpenForWriting = O_WRONLY | O_CREAT | O_TRUNC;

/// The system calls themselves. A test overrides those that its machine has no device for.
class DeviceFiles {
 public:
  virtual ~DeviceFiles() = default;

  /// A failure leaves its reason in `errno`, as does one of `control`.
  virtual Descriptor open(const std::string& path, int flags);
  virtual bool control(const Descriptor& file, unsigned long request, void* argument);

  virtual drivers::Transfer read(const Descriptor& file, ByteSpan buffer);
  virtual drivers::Transfer write(const Descriptor& file, ByteView bytes);
};

extern Replaceable<DeviceFiles> device_files;

// A sysfs file stays open, and is read or written anew from its start each time.

/// The text that fits `buffer`; empty after a failure.
std::string_view read_from_start(const Descriptor& file, std::span<char> buffer);

/// These two make one write, which the kernel takes as one order. False unless it took all of `text`.
bool write_from_start(const Descriptor& file, std::string_view text);
bool write_text(const Descriptor& file, std::string_view text);

}  // namespace orv::devices
