// Event flags: setting them, and waiting for them.
#include "messaging/lists.h"
#include "messaging/lock.h"
#include "messaging/steps.h"

using namespace orv;
using namespace orv::messaging;

namespace {

/// What a queue waits for.
struct Condition {
  int mask;
  bool any;  ///< One flag of `mask` is enough.

  // With mask 6 and flags 2, "any" holds and "all" does not. With mask 0, "any" cannot hold and
  // "all" holds at once.
  bool holds(int flags) const { return any ? (flags & mask) != 0 : (flags & mask) == mask; }
};

/// Keeps the flags of `kept`, and sets those of `added`.
bool change_flags(orv_tStatus* status, const qcom_sQid* eid, int kept, int added) {
  const Call call(status, Call::kDatabase);
  if (!call) return false;

  qdb_sQue* events = qdb_Que(status, eid, nullptr);
  if (events == nullptr) return false;
  // Bound targets mean that a message must be sent, which needs a registered application. Testing
  // this first leaves the flags unchanged on refusal.
  if (qdb->ap == nullptr && !is_empty(events->tgt_lh)) return report(status, QCOM__NOTINITED, false);

  // With flags 5, keeping 4 and adding 2 gives 6.
  events->mask = (events->mask & kept) | added;

  orv_tStatus sts = QCOM__SUCCESS;
  qdb_Eput(&sts, events);
  // Waiters are woken even if the message to the targets failed, since the flags have changed all
  // the same.
  qdb_Signal(nullptr, events);
  return report(status, sts, ok(sts));
}

/// Leaves in `flags` those of the condition's mask that are set at the end.
bool wait_for(orv_tStatus* status, const qcom_sQid* qid, const qcom_sQid* eid, Condition condition, int tmo,
              int& flags) {
  flags = 0;
  const Call call(status, Call::kDatabase);
  if (!call) return false;

  qdb_sQue* events = qdb_Que(status, eid, nullptr);
  if (events == nullptr) return false;
  qdb_sQue* waiting = own_queue(status, qid);
  if (waiting == nullptr) return false;

  // If the flags already satisfy the condition, the call does not sleep.
  bool ended = condition.holds(events->mask);
  if (!ended) {
    // The condition is stored in the queue's shared record, because qdb_Signal tests it there on
    // behalf of the process that sets the flags. It must be in place before the wait begins.
    waiting->mask = condition.mask;
    waiting->or_event = condition.any;
    ended = qdb_Wait(status, waiting, events, tmo);

    // The event queue may have been deleted during the sleep, so the old pointer is not used
    // again.
    events = qdb_Que(nullptr, eid, nullptr);
    if (events == nullptr) return report(status, QCOM__NOQ, false);
  }

  // Read anew after the wait, also when it timed out. Another process may have changed the flags
  // since the wake-up, so a successful wait can still give 0.
  flags = events->mask & condition.mask;
  return ended;
}

}  // namespace

void qdb_Eput(orv_tStatus* status, qdb_sQue* ep) {
  qdb_AssumeLocked();
  // Without bound targets there is nobody to send the new flags to.
  if (is_empty(ep->tgt_lh)) return report(status, QCOM__SUCCESS);

  const qdb_sInfo info{.sender = qdb->my_aid,
                       .pid = qdb->my_pid,
                       .receiver = {ep->qix, orv_cNNodeId},
                       .type = {qcom_eBtype_event, static_cast<qcom_eStype>(ep->qix)}};
  post(status, ep, info, bytes_of(qcom_sEvent{qdb->my_aid, qdb->my_pid, ep->mask}));
}

orv_tBoolean qdb_Signal(orv_tStatus* status, qdb_sQue* ep) {
  qdb_AssumeLocked();

  for (qdb_sQue* waiting : members(ep->eve_lh, &qdb_sQue::eve_ll)) {
    if (!Condition{waiting->mask, waiting->or_event != 0}.holds(ep->mask)) continue;
    // A waiter leaves the list when its condition holds, so later signals pass it by. The others
    // stay for the next change.
    unlink(waiting->eve_ll);
    qos_SignalQue(nullptr, waiting);
  }
  return report(status, QCOM__SUCCESS, true);
}

// The caller must have stored mask and or_event in the waiting queue before, since qdb_Signal
// reads them there.
orv_tBoolean qdb_Wait(orv_tStatus* status, qdb_sQue* qp, qdb_sQue* ep, int tmo) {
  qdb_AssumeLocked();
  append(ep->eve_lh, qp->eve_ll);
  return qos_WaitQue(status, qp, tmo);
}

orv_tBoolean qcom_SignalOr(orv_tStatus* status, const qcom_sQid* eid, int mask) {
  return change_flags(status, eid, ~0, mask);
}

// Clears the flags that are missing from the mask, not those in it: flags 7 with mask 5 leave 5.
orv_tBoolean qcom_SignalAnd(orv_tStatus* status, const qcom_sQid* eid, int mask) {
  return change_flags(status, eid, mask, 0);
}

orv_tBoolean qcom_WaitOr(orv_tStatus* status, const qcom_sQid* qid, const qcom_sQid* eid, int mask, int tmo,
                         int* event) {
  if (event == nullptr) return report(status, QCOM__BADARG, false);
  return wait_for(status, qid, eid, {.mask = mask, .any = true}, tmo, *event);
}

orv_tBoolean qcom_WaitAnd(orv_tStatus* status, const qcom_sQid* qid, const qcom_sQid* eid, int mask, int tmo) {
  int flags = 0;
  return wait_for(status, qid, eid, {.mask = mask, .any = false}, tmo, flags);
}

orv_tBitMask qcom_EventMask(orv_tStatus* status, const qcom_sQid* eid) {
  const Call call(status, Call::kDatabase);
  if (!call) return 0;

  const qdb_sQue* events = qdb_Que(status, eid, nullptr);
  // A result of 0 can mean "no flags set" or "no such queue"; only the status tells them apart.
  return events != nullptr ? events->mask : 0;
}
