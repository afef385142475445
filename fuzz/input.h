// What every fuzzer shares: the entry point, and its input in the forms that readers take.
#pragma once

#include <string>

#include "base/bytes.h"
#include "base/descriptor.h"

namespace fuzz {

/// Each fuzzer defines this: it feeds `input` to what reads such bytes from outside.
void run(orv::ByteView input);

/// Ends the run with a finding unless `condition` holds.
void expect(bool condition);

/// The input up to its first zero byte.
std::string as_text(orv::ByteView input);

/// The input as a file in memory, for a reader that takes a path.
class InputFile {
 public:
  explicit InputFile(orv::ByteView input);

  const char* path() const { return path_.c_str(); }

 private:
  orv::Descriptor file_;
  std::string path_;
};

}  // namespace fuzz
