/*
 * Passes each libFuzzer input to the linked fuzzer's run, and lends it a check that aborts and a
 * memory file with a path.
 */
#include "fuzz/input.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run({data, size});
  return 0;
}

namespace fuzz {

void expect(bool condition) {
  if (!condition) std::abort();
}

std::string as_text(orv::ByteView input) { return {input.begin(), std::ranges::find(input, 0)}; }

// file_ is declared before path_, so the descriptor exists when its number goes into the path.
InputFile::InputFile(orv::ByteView input)
    : file_(memfd_create("input", MFD_CLOEXEC)), path_("/proc/self/fd/" + std::to_string(file_.get())) {
  expect(write(file_.get(), input.data(), input.size()) == std::ssize(input));
}

}  // namespace fuzz
