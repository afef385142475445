#include "drivers/devices/register_blocks.h"

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "drivers/devices/device_files.h"

namespace orv::devices {
namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr int kFailureExit = -1;

struct BlockAddress {
  off_t physical;
  const char* failure;
};

/// In the order of `Block`.
constexpr BlockAddress kBlocks[] = {
    {0x20101000, "clk mmap error %d\n"},  {0x20200000, "gpio mmap error %d\n"}, {0x2020C000, "pwm mmap error %d\n"},
    {0x20204000, "spi0 mmap error %d\n"}, {0x20201000, "uart mmap error %d\n"},
};

Descriptor open_memory() {
  Descriptor memory = device_files->open("/dev/mem", O_RDWR | O_SYNC);
  if (memory) return memory;

  std::puts("Can't open /dev/mem");
  std::puts("Did you forgot to use 'sudo .. ?'");
  std::exit(kFailureExit);
}

void* map_block(const Descriptor& memory, const BlockAddress& block) {
  void* address = mmap(nullptr, kBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, memory.get(), block.physical);
  if (address != MAP_FAILED) return address;

  if (errno == ENOMEM) {
    std::puts("allocation error ");
  } else {
    std::printf(block.failure, errno);
  }
  std::exit(kFailureExit);
}

class MappedBlocks final : public RegisterBlocks {
 public:
  void setup_io() override {
    const std::scoped_lock lock(mutex_);
    if (mapped_[0] != nullptr) return;

    const Descriptor memory = open_memory();
    for (std::size_t i = 0; i < std::size(kBlocks); ++i) mapped_[i] = map_block(memory, kBlocks[i]);
  }

  void restore_io() override {
    const std::scoped_lock lock(mutex_);
    for (void*& block : mapped_) {
      if (block != nullptr) munmap(std::exchange(block, nullptr), kBlockSize);
    }
  }

  std::uint32_t read(Register place) override { return *address_of(place); }
  void write(Register place, std::uint32_t value) override { *address_of(place) = value; }

 private:
  volatile std::uint32_t* address_of(Register place) const {
    return static_cast<volatile std::uint32_t*>(mapped_[static_cast<int>(place.block)]) + place.word;
  }

  std::mutex mutex_;
  void* mapped_[std::size(kBlocks)] = {};
};

constinit MappedBlocks mapped_blocks;

}  // namespace

constinit Replaceable<RegisterBlocks> registers{mapped_blocks};

}  // namespace orv::devices
