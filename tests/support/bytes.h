// Bytes that a test writes out as a literal.
#pragma once

#include <cstdint>
#include <vector>

namespace test {

using Bytes = std::vector<std::uint8_t>;

}  // namespace test
