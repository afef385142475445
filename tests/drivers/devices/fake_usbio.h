// A USB-IO library with boards behind it, which notes the calls that it gets.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace test {

/// Answers the library's entry points for as long as it lives.
struct FakeUsbIo {
  FakeUsbIo();
  ~FakeUsbIo();

  std::vector<std::string> take_calls();

  /// The serial numbers; none for a board that does not tell. A board's handle is its place here, from 1.
  std::vector<std::optional<unsigned>> boards;
  std::set<int> open_handles;

  int result = 0;  ///< Of the calls that configure, read and write.
  std::map<int, int> digital_inputs;
  std::map<int, int> analog_inputs;
  unsigned count = 0;
  bool overflow = false;

  std::vector<std::string> calls;  ///< Such as "2 WriteDO 1 5": the handle, the name and the arguments.
};

}  // namespace test
