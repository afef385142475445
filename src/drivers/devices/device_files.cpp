/*
 * Wraps the system calls on device files in `transfer`, which turns their results into a size and
 * an error. Drivers go through `device_files`, which starts out as the real calls and can be
 * replaced. The text helpers below call the kernel directly and need only an open descriptor.
 */
#include "drivers/devices/device_files.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace orv::devices {
namespace {

using drivers::transfer;
using drivers::Transfer;

constexpr mode_t kNewFileMode = 0666;

constinit DeviceFiles kernel_files;

}  // namespace

constinit Replaceable<DeviceFiles> device_files{kernel_files};

Descriptor DeviceFiles::open(const std::string& path, int flags) {
  // A terminal opened here does not become the controlling one, and programs started later do not
  // inherit the descriptor. The mode counts only with `O_CREAT`.
  return Descriptor(::open(path.c_str(), flags | O_NOCTTY | O_CLOEXEC, kNewFileMode));
}

bool DeviceFiles::control(const Descriptor& file, unsigned long request, void* argument) {
  return transfer([&] { return ioctl(file.get(), request, argument); }).error == 0;
}

Transfer DeviceFiles::read(const Descriptor& file, ByteSpan buffer) {
  return transfer([&] { return ::read(file.get(), buffer.data(), buffer.size()); });
}

Transfer DeviceFiles::write(const Descriptor& file, ByteView bytes) {
  return transfer([&] { return ::write(file.get(), bytes.data(), bytes.size()); });
}

std::string_view read_from_start(const Descriptor& file, std::span<char> buffer) {
  // `pread` leaves the file position alone, so repeated reads need no seek.
  const Transfer got = transfer([&] { return pread(file.get(), buffer.data(), buffer.size(), 0); });
  return {buffer.data(), got.size};
}

bool write_from_start(const Descriptor& file, std::string_view text) {
  return transfer([&] { return pwrite(file.get(), text.data(), text.size(), 0); }).size == text.size();
}

bool write_text(const Descriptor& file, std::string_view text) {
  return transfer([&] { return write(file.get(), text.data(), text.size()); }).size == text.size();
}

}  // namespace orv::devices
