/*
 * Links a thread's record to its PlcThread object and works out the timing figures shown there.
 * `orvb_PlcThread_Init` sets the record's `PlcThread`, and the other two functions do nothing
 * while that is null. `orvb_PlcThread_Zero` has to run before the first `orvb_PlcThread_Exec`,
 * since it sets the limits, minimums and mean length that the scans are measured against. The
 * running count and sum are kept in the record, and the object gets results made from them.
 */
#include "plc/statistics.h"

#include <algorithm>

#include "plc/bodies.h"
#include "plc/times.h"

using namespace orv;
using namespace orv::plc;

namespace {

using Thread = orv_sClass_PlcThread;

// Far above a real scan's time, so that the first one measured becomes the minimum.
constexpr float kNoMinimumYet = 1e30F;

// Must stay in ascending order, as `histogram_count` takes the first limit that lies above the
// time.
constexpr struct {
  float share;  ///< Of the scan time.
  orv_tFloat32 Thread::*limit;
  orv_tUInt32 Thread::*count;
} kHistogram[] = {
    {0.125F, &Thread::Limit_1_8, &Thread::Count_1_8}, {0.25F, &Thread::Limit_1_4, &Thread::Count_1_4},
    {0.5F, &Thread::Limit_1_2, &Thread::Count_1_2},   {1, &Thread::Limit_1_1, &Thread::Count_1_1},
    {2, &Thread::Limit_2_1, &Thread::Count_2_1},      {4, &Thread::Limit_4_1, &Thread::Count_4_1},
    {8, &Thread::Limit_8_1, &Thread::Count_8_1},
};

/// The scans of ten seconds, but a hundred at most.
orv_tUInt32 scans_per_mean(float scan_time) {
  constexpr double kMostScans = 100;
  // A scan time of 0.5 s gives 20 scans; 0.01 s would give 1000 and is held at 100; 20 s gives
  // half a scan, and so 1.
  const double scans = 10.0 / scan_time;
  return scans > 1 ? static_cast<orv_tUInt32>(0.5 + std::min(scans, kMostScans)) : 1;
}

/// The stretch is measured on the monotonic clock; its start is shown as a time of day.
void update_mean_scan_time(plc_sThread& thread) {
  Thread& o = *thread.PlcThread;
  const orv_tUInt64 scans = thread.scans_logged;
  // A mean count of 0 would make the remainder a division by zero. With a count of 100, the rest
  // runs at 0, 100, 200 scans and so on.
  if (o.ScanTimeMeanCount == 0 || scans % o.ScanTimeMeanCount != 0) return;

  if (scans != 0 && is_valid(o.ScanTimeStart))
    o.ScanTimeMean = seconds_between(thread.mean_start, thread.before_scan) / o.ScanTimeMeanCount;
  o.ScanTimeStart = thread.before_scan_abs;
  thread.mean_start = thread.before_scan;
}

void record_scan_time(Thread& o, float seconds) {
  o.ScanTimeMin = std::min(o.ScanTimeMin, seconds);
  o.ScanTimeMax = std::max(o.ScanTimeMax, seconds);
}

// With a scan time of 0.1 s, 0.03 s is not below the quarter's 0.025 but is below the half's 0.05,
// and counts in `Count_1_2`. From 0.8 s up it is `CountHigh`.
orv_tUInt32& histogram_count(Thread& o, float seconds) {
  for (const auto& bin : kHistogram) {
    if (seconds < o.*bin.limit) return o.*bin.count;
  }
  return o.CountHigh;
}

void record_execution_time(plc_sThread& thread, float seconds) {
  Thread& o = *thread.PlcThread;
  o.Last = seconds;
  o.Min = std::min(o.Min, seconds);
  o.Max = std::max(o.Max, seconds);
  thread.time_in_scans += seconds;
  o.Sum = static_cast<float>(thread.time_in_scans);
  // `orvb_PlcThread_Exec` has already counted this scan, so the divisor is at least 1.
  o.Mean = static_cast<float>(thread.time_in_scans / static_cast<double>(thread.scans_logged));
  // A smoothed percentage in which the newest scan weighs one hundredth: from 0, a scan that fills
  // half its time gives 0.5.
  o.Coverage = 0.99 * o.Coverage + 0.01 * 100 * seconds / o.ScanTime;
  ++histogram_count(o, seconds);
}

}  // namespace

orv_sClass_PlcThread* orvb_PlcThread_Init(orv_tStatus* sts, plc_sThread* tp) {
  const orv_tStatus linked = link_body(tp->aref, &tp->PlcThread, &tp->dlid);
  if (failed(linked)) return report(sts, linked, nullptr);

  tp->f_scan_time = tp->PlcThread->ScanTime;
  tp->prio = tp->PlcThread->Prio;
  tp->PlcThread->Dlid = tp->dlid;
  return report(sts, PLC__SUCCESS, tp->PlcThread);
}

void orvb_PlcThread_Zero(plc_sThread* tp) {
  if (tp->PlcThread == nullptr) return;
  Thread& o = *tp->PlcThread;

  for (const auto& bin : kHistogram) {
    o.*bin.limit = bin.share * o.ScanTime;
    o.*bin.count = 0;
  }
  o.Count = o.CountHigh = o.SlipCount = 0;

  o.ScanTimeMin = o.Min = kNoMinimumYet;
  o.ScanTimeMean = o.ScanTimeMax = 0;
  o.ScanTimeMeanCount = scans_per_mean(o.ScanTime);
  o.ScanTimeStart = orv_cNTime;
  o.Sum = o.Mean = o.Coverage = o.Max = 0;
  tp->scans_logged = 0;
  tp->time_in_scans = 0;
}

void orvb_PlcThread_Exec(plc_sThread* tp) {
  if (tp->PlcThread == nullptr) return;
  Thread& o = *tp->PlcThread;

  o.ActualScanTime = tp->ActualScanTime;
  // Has to come before the count goes up, so that the first scan is seen as number 0 and starts
  // the first stretch.
  update_mean_scan_time(*tp);

  ++o.Count;
  ++tp->scans_logged;
  // The first scan has no earlier one to be measured from.
  if (tp->scans_logged != 1) record_scan_time(o, seconds_between(tp->one_before_scan, tp->before_scan));
  record_execution_time(*tp, seconds_between(tp->before_scan, tp->after_scan));
  o.SlipCount = tp->sliped;
}
