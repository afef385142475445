// One exchange with another node's network handler, in buffers that free themselves.
#pragma once

#include <memory>

#include "remote/net_layer.h"

namespace orv::remote {

struct FreeMessage {
  void operator()(void* message) const { net_Free(nullptr, message); }
};

template <class Record>
using Reply = std::unique_ptr<Record, FreeMessage>;

template <class Record>
class Request {
 public:
  /// Tests false, with the reason in `sts`, if there is no buffer to be had.
  Request(orv_tStatus& sts, net_eMsg subtype, orv_tUInt32 size = sizeof(Record)) {
    net_Alloc(&sts, &put_, size, subtype);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;
  ~Request() {
    if (put_.data != nullptr) net_Free(nullptr, put_.data);
  }

  explicit operator bool() const { return put_.data != nullptr; }
  Record* operator->() const { return static_cast<Record*>(put_.data); }
  Record& operator*() const { return *operator->(); }

  /// Sends it, without the database lock, and waits. `sts` becomes the status in the reply, or says why there is none.
  /// Behind a failure status a reply holds nothing.
  template <class Answer>
  Reply<Answer> send(orv_tStatus& sts, qcom_sQid handler, net_eMsg answer, qdb_mGet flags = 0) {
    Reply<Answer> reply(static_cast<Answer*>(net_Request(&sts, &handler, &put_, nullptr, answer, flags, 0)));
    if (reply != nullptr) sts = reply->sts;
    return reply;
  }

 private:
  qcom_sPut put_{};
};

}  // namespace orv::remote
