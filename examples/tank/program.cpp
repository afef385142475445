// A pump holds the level of a tank between two limits around a set-point, and rests for a while after each run. A
// thread of its own polls the tank's device, and tells the control thread whether the level is to be trusted. The
// slowest thread keeps the panel that Modbus clients see. Before a stop the node asks for the pump to be off.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "drivers/modbus/classes.h"
#include "examples/tank/objects.h"
#include "plc/plc.h"

namespace tank {
namespace {

/// How far the level may move from the set-point, in percent.
constexpr float kTolerance = 10;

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
const orv_tBoolean* level_is_known;
const orv_tFloat32* set_point;
const orv_tBoolean* stopping;
orv_tBoolean* pump;
bool bound;

void* init(int type, plc_sThread* tp) {
  if (type == 1) {
    bound = bind({row(rest, kPumpRest, kPulseClass, plc_eUse_Object)}, tp);
    if (bound) rest->Timer.TimerDO = &rest->Active;
  }
  if (type == 2) {
    bound &=
        bind({row(level, kLevel, orv_eClass_Ai, plc_eUse_Read),
              row(level_is_known, kLevelIsKnown, orv_eClass_Dv, plc_eUse_Read),
              row(set_point, kSetPoint, orv_eClass_Av, plc_eUse_Read),
              row(stopping, kStopping, orv_eClass_Dv, plc_eUse_Read), row(pump, kPump, orv_eClass_Do, plc_eUse_Write)},
             tp);
  }
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  if (!bound) return nullptr;

  // On a level that may be old the pump could overflow the tank, and after the stop it would run on unwatched.
  if (!*level_is_known || *stopping) {
    *pump = 0;
  } else if (*pump && *level >= *set_point + kTolerance) {
    *pump = 0;
    start(*rest, *tp);
  } else if (!*pump && *level <= *set_point - kTolerance && !rest->Active) {
    *pump = 1;
  }
  return nullptr;
}

}  // namespace control

namespace field {

const orv_sClass_Modbus_TCP_Slave* device;
const orv_sClass_Modbus_ModuleReadWrite* io;
orv_tBoolean* level_is_known;
bool bound;
bool io_ran;  ///< Whether the I/O ran at the last scan.

/// Whether the I/O of the node runs: no thread reads or writes a device while it is stopped, and every status stays as
/// it was.
bool io_runs(const plc_sThread& thread) {
  return thread.pp->IOHandler->IOReadWriteFlag != 0 && thread.pp->Node->EmergBreakTrue == 0;
}

void* init(int type, plc_sThread* tp) {
  if (type == 1) {
    bound = bind({row(device, kDevice, orv_eClass_Modbus_TCP_Slave, plc_eUse_Object),
                  row(io, kDeviceIo, orv_eClass_Modbus_ModuleReadWrite, plc_eUse_Object)},
                 tp);
  }
  if (type == 2) bound &= bind({row(level_is_known, kLevelIsKnown, orv_eClass_Dv, plc_eUse_Write)}, tp);
  return nullptr;
}

/// Runs between this thread's inputs and outputs, and so sees the device as it was when the level was converted.
void* exec(int, plc_sThread* tp) {
  if (!bound) return nullptr;

  // While the device is down the level is an old one, and once it is up again the read request shows as not answered
  // until the first answer comes. The I/O may have come back after this scan's input pass was left out, so the level
  // is a new one only if the I/O ran at the last scan too.
  const bool ran_before = std::exchange(io_ran, io_runs(*tp));
  *level_is_known =
      ran_before && io_ran && device->Status == MB__NORMAL && io->Read.Status == orv_eModbusModule_StatusEnum_OK;
  return nullptr;
}

}  // namespace field

namespace panel {

const orv_tFloat32* level;
const orv_tBoolean* level_is_known;
const orv_tBoolean* pump;
const orv_tInt32* wanted;
orv_tFloat32* set_point;
orv_tInt32* shown_level;
orv_tInt32* shown_level_is_known;
orv_tInt32* shown_pump;
orv_tInt32* shown_set_point;
bool bound;

void* init(int type, plc_sThread* tp) {
  if (type == 2) {
    bound = bind(
        {row(level, kLevel, orv_eClass_Ai, plc_eUse_Read),
         row(level_is_known, kLevelIsKnown, orv_eClass_Dv, plc_eUse_Read),
         row(pump, kPump, orv_eClass_Do, plc_eUse_Read), row(wanted, kWantedSetPoint, orv_eClass_Ii, plc_eUse_Read),
         row(set_point, kSetPoint, orv_eClass_Av, plc_eUse_Write),
         row(shown_level, kShownLevel, orv_eClass_Io, plc_eUse_Write),
         row(shown_level_is_known, kShownLevelIsKnown, orv_eClass_Io, plc_eUse_Write),
         row(shown_pump, kShownPump, orv_eClass_Io, plc_eUse_Write),
         row(shown_set_point, kShownSetPoint, orv_eClass_Io, plc_eUse_Write)},
        tp);
  }
  return nullptr;
}

void* exec(int, plc_sThread*) {
  if (!bound) return nullptr;

  // Both limits must lie inside the tank. That also keeps out the 0 which the register holds until it is written.
  const auto candidate = static_cast<float>(*wanted);
  if (candidate >= kTolerance && candidate <= 100 - kTolerance) *set_point = candidate;

  *shown_level = std::lround(*level);
  *shown_level_is_known = *level_is_known;
  *shown_pump = *pump;
  *shown_set_point = std::lround(*set_point);
  return nullptr;
}

}  // namespace panel

plc_proctbl control_thread = {kControlThread, control::init, control::exec};
plc_proctbl field_thread = {kFieldThread, field::init, field::exec};
plc_proctbl panel_thread = {kPanelThread, panel::init, panel::exec};

}  // namespace
}  // namespace tank

plc_proctbl* const plc_proctbllist[] = {&tank::control_thread, &tank::field_thread, &tank::panel_thread, nullptr};
