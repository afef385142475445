/*
 * Finds scans that end too late by holding their stop time against a limit kept in each CycleSup
 * object, which the threads reach through direct links. csup_Init builds a thread's list of these
 * objects, and csup_Exec walks it for a finished scan. An own object is judged by the limit set
 * earlier, and only then is that limit moved for the next period; another thread's object is
 * checked but its limit is left alone. The other functions lift or restart the own limits, and
 * need the list that csup_Exit frees.
 */
#include "plc/cycle_supervision.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <new>

#include "base/cdh.h"
#include "base/errh.h"
#include "base/time.h"
#include "io/numbers.h"
#include "plc/bodies.h"

using namespace orv;
using namespace orv::plc;

namespace {

using CycleSup = orv_sClass_CycleSup;

// In seconds: it lengthens each limit by about 119 ns, so even a MaxDelay of 0 leaves that much.
constexpr double kDelayMargin = 1.1920929e-07;

// The list is a ring whose head carries no object. The visitor must not free its entry, as the
// link to the next is read afterwards.
template <class Visit>
void for_each_entry(lst_sEntry* head, Visit visit) {
  for (lst_sEntry* link = head->flink; link != head; link = link->flink) visit(*static_cast<csup_sObject*>(link->item));
}

// Other threads read a limit while it is moved, and a false delay would stop the plant. Its seconds are written first
// and read last, so a reader that mixes two limits gets a time later than the old one. No seconds mean no limit, and
// no limit keeps the greatest nanoseconds, so that a reader that mixes it with the next limit gets a later time too.
// Only the owning thread writes a limit.

constexpr orv_tInt32 kNanosOfNoLimit = 999'999'999;

// When the limit moves from 10.9 s to 11.1 s, a reader may see 11.9 s but not 10.1 s: the release
// store here and the acquire load in judge ensure that whoever sees the new nanoseconds sees the
// new seconds too.
void set_limit(CycleSup& o, const orv_tTime& limit) {
  std::atomic_ref(o.NextLimit.tv_sec).store(limit.tv_sec, std::memory_order_relaxed);
  std::atomic_ref(o.NextLimit.tv_nsec).store(limit.tv_nsec, std::memory_order_release);
}

void lift_limit(CycleSup& o) { set_limit(o, {0, kNanosOfNoLimit}); }

enum class Verdict { kNoLimit, kTimely, kDelayed };

Verdict judge(CycleSup& o, const orv_tTime& stop) {
  orv_tTime limit;
  limit.tv_nsec = std::atomic_ref(o.NextLimit.tv_nsec).load(std::memory_order_acquire);
  limit.tv_sec = std::atomic_ref(o.NextLimit.tv_sec).load(std::memory_order_relaxed);

  if (limit.tv_sec <= 0) return Verdict::kNoLimit;
  // A scan that ends exactly at its limit is still timely.
  return time_Acomp_NE(&stop, &limit) > 0 ? Verdict::kDelayed : Verdict::kTimely;
}

// The whole seconds are split off before scaling, because 3 s in nanoseconds would already
// overflow a 32-bit int.
orv_tDeltaTime delay_limit(float max_delay) {
  const int seconds = io::saturated<int>(max_delay);
  const orv_tDeltaTime whole{seconds, 0};
  const orv_tDeltaTime fraction{0, io::saturated<int>(1e9 * (max_delay - seconds + kDelayMargin))};

  // The margin can make the fraction a full second, which the addition carries.
  orv_tDeltaTime limit;
  return *time_Dadd(&limit, &whole, &fraction);
}

orv_tStatus add_entry(lst_sEntry* head, orv_tOid object, orv_tOid thread) {
  std::unique_ptr<csup_sObject> entry(new (std::nothrow) csup_sObject{.aref = cdh_ObjidToAref(object)});
  if (entry == nullptr) return CSUP__INSVIRMEM;
  if (const orv_tStatus sts = link_body(entry->aref, &entry->o, &entry->dlid); failed(sts)) return sts;

  orv_tOid parent;
  // An object whose parent can't be found counts as another thread's, so this list never moves its
  // limit.
  entry->is_owner = ok(gdh_GetParent(object, &parent)) && parent == thread;
  entry->o->DelayLimit = delay_limit(entry->o->MaxDelay);
  // Without a limit, the first scan can't be judged by a value left in the object.
  if (entry->is_owner) lift_limit(*entry->o);

  csup_sObject* listed = entry.release();
  lst_InsertSucc(nullptr, head, &listed->le, listed);
  return CSUP__SUCCESS;
}

/// Returns the action that the delay calls for.
int count_delay(CycleSup& o, const orv_tTime& now) {
  ++o.DelayCount;
  o.LastDelay = now;
  return o.DelayAction;
}

template <class Time>
void log_if_malformed(const char* format, const Time& time) {
  // The top bit of the XOR is set when the signs differ, as in 1 s with -5 ns. Such a time is
  // logged but still used.
  if ((time.tv_sec ^ time.tv_nsec) >> 31 != 0)
    errh_Info(format, static_cast<int>(time.tv_sec), static_cast<int>(time.tv_nsec));
}

// With next_start at 100 s and a DelayLimit of 0.5 s, the next scan must end by 100.5 s.
void move_limit(CycleSup& o, const orv_tTime& next_start) {
  log_if_malformed("DelayLimit.tv_sec: %d, DelayLimit.tv_nsec: %d", o.DelayLimit);
  log_if_malformed("next_start->tv_sec: %d, next_start->tv_nsec: %d", next_start);

  orv_tTime limit;
  set_limit(o, *time_Aadd_NE(&limit, &next_start, &o.DelayLimit));
  ++o.CycleCount;
}

int check_own(CycleSup& o, const orv_tTime& stop, const orv_tTime& now) {
  const Verdict verdict = judge(o, stop);
  if (verdict == Verdict::kTimely && !o.Timely) {
    o.Timely = 1;
    o.TimelyTime = now;
  }
  if (verdict != Verdict::kDelayed) return orv_eSupDelayActionEnum_No;

  if (!o.Delayed) {
    o.DelayedTime = now;
    o.Delayed = 1;
    o.Timely = 0;
  }
  return count_delay(o, now);
}

// The owner's Timely and Delayed marks stay untouched. The count rises once for each check that
// finds the limit passed, not once per stall.
int check_other(CycleSup& o, const orv_tTime& stop, const orv_tTime& now) {
  const bool stalled = o.DelayAction == orv_eSupDelayActionEnum_StopIO && judge(o, stop) == Verdict::kDelayed;
  return stalled ? count_delay(o, now) : orv_eSupDelayActionEnum_No;
}

}  // namespace

lst_sEntry* csup_Init(orv_tStatus* status, orv_tObjid tid, orv_tFloat32 /*scanTime*/) {
  orv_tOid object;
  orv_tStatus walk = gdh_GetClassList(orv_eClass_CycleSup, &object);
  if (failed(walk)) return report(status, walk, nullptr);

  lst_sEntry* head = lst_Init(nullptr, new (std::nothrow) lst_sEntry{}, nullptr);
  if (head == nullptr) return report(status, CSUP__INSVIRMEM, nullptr);

  for (; ok(walk); walk = gdh_GetNextObject(object, &object)) {
    if (const orv_tStatus sts = add_entry(head, object, tid); failed(sts)) {
      // Frees the entries already listed, so a failure leaves the caller no list.
      csup_Exit(nullptr, head);
      return report(status, sts, nullptr);
    }
  }
  // The walk ends when there is no next object, so its last status is not reported.
  return report(status, CSUP__SUCCESS, head);
}

int csup_Exec(orv_tStatus* status, lst_sEntry* lh, const orv_tTime* next_start, const orv_tTime* stop,
              const orv_tTime* now) {
  if (lh == nullptr || next_start == nullptr || stop == nullptr || now == nullptr)
    return report(status, CSUP__NULPOINT, 0);

  int action = orv_eSupDelayActionEnum_No;
  for_each_entry(lh, [&](const csup_sObject& entry) {
    action = std::max(action, entry.is_owner ? check_own(*entry.o, *stop, *now) : check_other(*entry.o, *stop, *now));
    if (entry.is_owner) move_limit(*entry.o, *next_start);
  });
  return report(status, CSUP__SUCCESS, action);
}

// Limits already set stay in the objects, where other threads still judge them; lifting them needs
// the list, so it must come first.
void csup_Exit(orv_tStatus* status, lst_sEntry* lh) {
  report(status, CSUP__SUCCESS);
  if (lh == nullptr) return;

  while (void* entry = lst_RemoveSucc(nullptr, lh, nullptr)) delete static_cast<csup_sObject*>(entry);
  delete lh;
}

void orv::plc::lift_cycle_limits(lst_sEntry* lh) {
  if (lh == nullptr) return;
  for_each_entry(lh, [](const csup_sObject& entry) {
    if (entry.is_owner) lift_limit(*entry.o);
  });
}

// The action that check_other returns is dropped, so the caller learns of no delay here.
void orv::plc::supervise_mirroring(lst_sEntry* lh, const orv_tTime& stop, const orv_tTime& now) {
  if (lh == nullptr) return;
  for_each_entry(lh, [&](const csup_sObject& entry) {
    if (entry.is_owner)
      ++entry.o->CycleCount;
    else
      check_other(*entry.o, stop, now);
  });
}

// Unlike move_limit, this leaves CycleCount alone, since no scan has ended.
void orv::plc::restart_cycle_limits(lst_sEntry* lh, const orv_tTime& start) {
  if (lh == nullptr) return;
  for_each_entry(lh, [&](const csup_sObject& entry) {
    orv_tTime limit;
    if (entry.is_owner) set_limit(*entry.o, *time_Aadd_NE(&limit, &start, &entry.o->DelayLimit));
  });
}
