// A pump holds the level of a tank between two limits, and rests for a while after each run. The slower of the two
// threads plays the tank.
#include <algorithm>
#include <cmath>
#include <vector>

#include "examples/tank/objects.h"
#include "plc/plc.h"

namespace tank {
namespace {

template <class Value>
plc_t_rtdbref row(Value*& pointer, orv_tOid oid, orv_tCid cid, plc_eUse use) {
  auto* variable = const_cast<std::remove_const_t<Value>**>(&pointer);
  return {reinterpret_cast<void**>(variable), cdh_ObjidToAref(oid), cid, sizeof(Value), use};
}

/// False if a pointer is left unbound, which the runtime has logged.
bool bind(std::initializer_list<plc_t_rtdbref> rows, plc_sThread* tp) {
  std::vector<plc_t_rtdbref> table = rows;
  table.push_back({});
  plc_rtdbref(table.data(), tp);
  return std::ranges::all_of(rows, [](const plc_t_rtdbref& bound) { return *bound.Pointer != nullptr; });
}

/// The runtime counts the timer down once a period, and clears `Active` at the end.
void start(Pulse& pulse, plc_sThread& thread) {
  plc_sTimer& timer = pulse.Timer;
  const bool is_listed = timer.TimerCount != 0;
  if (!is_listed) {
    timer.TimerNext = thread.PlcThread->TimerStart;
    gdh_StoreRtdbPointer(&thread.PlcThread->TimerStart, &timer);
  }

  timer.TimerCount = std::max(std::lround(timer.TimerTime / thread.f_scan_time), 1L);
  timer.TimerFlag = 1;
  pulse.Active = 1;
}

namespace control {

Pulse* rest;
const orv_tFloat32* level;
const orv_tFloat32* low_limit;
const orv_tFloat32* high_limit;
orv_tBoolean* pump;
bool bound;

void* init(int type, plc_sThread* tp) {
  if (type == 1) {
    bound = bind({row(rest, kPumpRest, kPulseClass, plc_eUse_Object)}, tp);
    if (bound) rest->Timer.TimerDO = &rest->Active;
  }
  if (type == 2) {
    bound &= bind({row(level, kLevel, orv_eClass_Av, plc_eUse_Read),
                   row(low_limit, kLowLimit, orv_eClass_Av, plc_eUse_Read),
                   row(high_limit, kHighLimit, orv_eClass_Av, plc_eUse_Read),
                   row(pump, kPump, orv_eClass_Dv, plc_eUse_Write)},
                  tp);
  }
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  if (!bound) return nullptr;

  if (*pump && *level >= *high_limit) {
    *pump = 0;
    start(*rest, *tp);
  } else if (!*pump && *level <= *low_limit && !rest->Active) {
    *pump = 1;
  }
  return nullptr;
}

}  // namespace control

namespace simulation {

// In percent a second.
constexpr float kInflow = 14;
constexpr float kOutflow = 6;

const orv_tBoolean* pump;
orv_tFloat32* level;
bool bound;

void* init(int type, plc_sThread* tp) {
  if (type == 2)
    bound = bind({row(pump, kPump, orv_eClass_Dv, plc_eUse_Read), row(level, kLevel, orv_eClass_Av, plc_eUse_Write)}, tp);
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  if (!bound) return nullptr;

  const float flow = (*pump ? kInflow : 0) - kOutflow;
  *level = std::clamp(*level + flow * tp->ActualScanTime, 0.0F, 100.0F);
  return nullptr;
}

}  // namespace simulation

plc_proctbl control_thread = {kControlThread, control::init, control::exec};
plc_proctbl simulation_thread = {kSimulationThread, simulation::init, simulation::exec};

}  // namespace
}  // namespace tank

plc_proctbl* const plc_proctbllist[] = {&tank::control_thread, &tank::simulation_thread, nullptr};
