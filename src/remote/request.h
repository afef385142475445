// One exchange with another node's network handler, in buffers that free themselves.
#pragma once

#include <memory>

#include "base/cdh.h"
#include "base/text.h"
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

/// A name from another node, made fit for the tables here: terminated, and with the rest derived from its text.
inline cdh_sObjName received_name(const orv_tObjName& text) {
  orv_tObjName terminated;
  copy_text(terminated, text_of(text));

  cdh_sObjName name;
  return *cdh_ObjName(&name, terminated);
}

inline cdh_sFamily received_family(const cdh_sFamily& family) { return {received_name(family.name.orig), family.poid}; }

}  // namespace orv::remote
