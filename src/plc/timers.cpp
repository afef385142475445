/*
 * Keeps the list of running timers that hangs from `TimerStart`, linked by database references,
 * with 0 as its end.
 */
#include "plc/timers.h"

#include "access/gdh.h"

namespace {

plc_sTimer* timer_at(orv_tRtdbRef reference) {
  return reference != 0 ? static_cast<plc_sTimer*>(gdh_TranslateRtdbPointer(reference)) : nullptr;
}

void end_timer(plc_sTimer& timer) {
  timer.TimerCount = 0;
  timer.TimerFlag = 0;
  if (timer.TimerDO != nullptr) *timer.TimerDO = 0;
}

}  // namespace

void plc_inittimer(plc_sThread* tp) {
  for (plc_sTimer* timer = timer_at(tp->PlcThread->TimerStart); timer != nullptr; timer = timer_at(timer->TimerNext))
    timer->TimerDO = nullptr;
}

void plc_timerhandler(plc_sThread* tp) {
  // Points at the reference that led to the timer, so the first and later ones are unlinked alike.
  // After a removal it stays put and already holds the next timer.
  orv_tRtdbRef* link = &tp->PlcThread->TimerStart;
  while (plc_sTimer* timer = timer_at(*link)) {
    // A count of 3 ends in the third call.
    if (timer->TimerCount > 1 && timer->TimerFlag) {
      --timer->TimerCount;
      link = &timer->TimerNext;
    } else {
      end_timer(*timer);
      *link = timer->TimerNext;
    }
  }
}
