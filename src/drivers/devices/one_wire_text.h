// The texts of one-wire devices: the paths of their files, the values in those, and the formats of values to write.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/types.h"

namespace orv::devices::one_wire {

/// `pattern` with the device's identity, such as "28-000000abcdef", for every "%s". None if no file name is that long.
std::optional<std::string> data_file_path(std::string_view pattern, orv_tUInt32 family, orv_tUInt32 address);

/// What follows the first `search` in the second line of `contents`; empty if there is no such line or text. A line
/// ends after `max_line` characters at the latest.
std::string_view text_after(std::string_view search, std::string_view contents, std::size_t max_line);

// The decimal number that `text` begins with, after any white space. None if it is not finite or does not fit.
std::optional<orv_tInt32> leading_integer(std::string_view text);
std::optional<float> leading_float(std::string_view text);

// These write `value` by `format` if that holds exactly one conversion and it suits the value, else by "%d" or "%f".
// They give the text, which is cut to fit `buffer`.
std::string_view format_integer(std::span<char> buffer, std::string_view format, int value);
std::string_view format_float(std::span<char> buffer, std::string_view format, float value);

}  // namespace orv::devices::one_wire
