// A net message in the hands of a stand-in or a test.
#pragma once

#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "protocol/net.h"

namespace standin {

struct NetMessage {
  net_eMsg subtype;
  std::vector<std::uint8_t> bytes;

  /// A message of the first `size` bytes of `record`.
  template <class Record>
  static NetMessage of(net_eMsg subtype, const Record& record, std::size_t size = sizeof(Record)) {
    const orv::ByteView bytes = orv::bytes_of(record).first(size);
    return {subtype, {bytes.begin(), bytes.end()}};
  }

  void append(orv::ByteView more) { bytes.insert(bytes.end(), more.begin(), more.end()); }

  /// The message may be shorter than the record: only the fields that it holds may be used.
  template <class Record>
  Record* as() {
    return reinterpret_cast<Record*>(bytes.data());
  }
  template <class Record>
  const Record* as() const {
    return reinterpret_cast<const Record*>(bytes.data());
  }
};

}  // namespace standin
