// Reading and writing attributes by name in a test.
#pragma once

#include <string>

#include "access/gdh.h"
#include "standin/check.h"

namespace test {

/// For a fixture whose process has a database. A failure throws, naming the attribute.
struct ObjectValues {
  template <class Value>
  static Value get(const std::string& name) {
    Value value{};
    standin::check(gdh_GetObjectInfo(name.c_str(), &value, sizeof value), name);
    return value;
  }

  template <class Value>
  static void set(const std::string& name, const Value& value) {
    standin::check(gdh_SetObjectInfo(name.c_str(), &value, sizeof value), name);
  }
};

}  // namespace test
