// A pump fills a tank: it starts when the level falls below 20 % and stops when it reaches 80 %, and counts how long
// it has run.
#include "examples/pump/objects.h"
#include "examples/pump/run_time.h"
#include "plc/plc.h"

namespace {

constexpr orv_tInt32 kLow = 20;
constexpr orv_tInt32 kHigh = 80;

void* level;
void* running;
void* run_time;

constexpr plc_t_rtdbref kSignals[] = {
    {&level, cdh_ObjidToAref(pump::kLevel), orv_eClass_Ii, 4, plc_eUse_Read},
    {&running, cdh_ObjidToAref(pump::kPump), orv_eClass_Io, 4, plc_eUse_Write},
    {&run_time, cdh_ObjidToAref(pump::kRunTime), orv_eClass_Io, 4, plc_eUse_Write},
    {},
};

double part_of_a_second;

void* init(int type, plc_sThread* tp) {
  if (type == 2) plc_rtdbref(kSignals, tp);
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  auto* pump = static_cast<orv_tInt32*>(running);
  if (level == nullptr || pump == nullptr || run_time == nullptr) {
    // A signal that is not bound has been logged. Without it the pump would run on as the last stop left it.
    if (pump != nullptr) *pump = 0;
    return nullptr;
  }

  const orv_tInt32 percent = *static_cast<const orv_tInt32*>(level);
  if (percent < kLow) *pump = 1;
  if (percent >= kHigh) *pump = 0;
  if (*pump != 0) pump::count_run_time(*static_cast<orv_tInt32*>(run_time), part_of_a_second, *tp);
  return nullptr;
}

plc_proctbl control = {pump::kThread, init, exec};

}  // namespace

plc_proctbl* const plc_proctbllist[] = {&control, nullptr};
