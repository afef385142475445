// Queue and application identities: their order, text and XDR coding.
#include <cstring>
#include <utility>

#include "base/text.h"
#include "messaging/qcom_xdr.h"
#include "messaging/records.h"

namespace {

/// "_Q255.255.255.255:4294967295" and its terminator.
constexpr std::size_t kQidTextSize = 29;

template <class Key>
int compare(const Key& a, const Key& b) {
  // Gives -1, 0 or 1 without a subtraction of the keys, which could overflow.
  return (a > b) - (a < b);
}

}  // namespace

int qcom_QidCompare(const qcom_sQid* a, const qcom_sQid* b) {
  // The node counts first and the index only within one node, so all queues of a node sort
  // together.
  return compare(std::pair{a->nid, a->qix}, std::pair{b->nid, b->qix});
}

int qcom_AidCompare(const qcom_sAid* a, const qcom_sAid* b) {
  return compare(std::pair{a->nid, a->aix}, std::pair{b->nid, b->aix});
}

// Given a string, it appends to it, so 29 bytes must be free from its terminator on. Given null,
// it uses one static buffer that the next such call overwrites, also from another thread.
char* qcom_QidToString(char* s, const qcom_sQid* qid, int prefix) {
  static char own_text[kQidTextSize];
  char* text = s != nullptr ? s + std::strlen(s) : own_text;

  const qdb_mQid parts = qdb_uQid{*qid}.m;
  orv::format_text({text, kQidTextSize}, "%s%u.%u.%u.%u:%u", prefix != 0 ? "_Q" : "", parts.nid_3, parts.nid_2,
                   parts.nid_1, parts.nid_0, static_cast<unsigned int>(parts.qix));
  return s != nullptr ? s : own_text;
}

// The index is coded before the node. Both ends must keep this order.
bool_t xdr_qcom_sQid(XDR* xdrs, qcom_sQid* qid) { return xdr_int(xdrs, &qid->qix) && xdr_u_int(xdrs, &qid->nid); }

bool_t xdr_qcom_sAid(XDR* xdrs, qcom_sAid* aid) { return xdr_int(xdrs, &aid->aix) && xdr_u_int(xdrs, &aid->nid); }
