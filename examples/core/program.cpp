// The smallest program, in the form that a code generator gives it: one thread, with one program, with one window that
// copies an Iv signal to another. Functions and pointers are named after the identities of their objects.
#include "plc/plc.h"

namespace {

constexpr orv_tVid kVolume = 0x00010102;

constexpr orv_sAttrRef object(orv_tOix oix) { return cdh_ObjidToAref({oix, kVolume}); }

void* Z000_001_001_002_0000001a;  // The window, whose first word switches it off.
void* Z000_001_001_002_00000015;
void* W000_001_001_002_00000018;

constexpr plc_t_rtdbref kObjects[] = {
    {&Z000_001_001_002_0000001a, object(0x1a), orv_cNCid, 8, plc_eUse_Object},
    {},
};

constexpr plc_t_rtdbref kSignals[] = {
    {&Z000_001_001_002_00000015, object(0x15), orv_eClass_Iv, 4, plc_eUse_Read},
    {&W000_001_001_002_00000018, object(0x18), orv_eClass_Iv, 4, plc_eUse_Write},
    {},
};

void M000_001_001_002_0000001a_init(int type, plc_sThread* tp) {
  if (type == 1) plc_rtdbref(kObjects, tp);
  if (type == 2) plc_rtdbref(kSignals, tp);
}

void M000_001_001_002_0000001a_exec() {
  const auto* switched_off = static_cast<const orv_tBoolean*>(Z000_001_001_002_0000001a);
  const auto* source = static_cast<const orv_tInt32*>(Z000_001_001_002_00000015);
  auto* target = static_cast<orv_tInt32*>(W000_001_001_002_00000018);

  // The core PLC runs on any node, also on one without these objects.
  if (switched_off == nullptr || source == nullptr || target == nullptr) return;

  if (*switched_off == 0) *target = *source;
}

void M000_001_001_002_00000019_init(int type, plc_sThread* tp) { M000_001_001_002_0000001a_init(type, tp); }
void M000_001_001_002_00000019_exec() { M000_001_001_002_0000001a_exec(); }

void* plc_p1_init(int type, plc_sThread* tp) {
  M000_001_001_002_00000019_init(type, tp);
  return nullptr;
}

void* plc_p1_exec(int, plc_sThread*) {
  M000_001_001_002_00000019_exec();
  return nullptr;
}

plc_proctbl plc_proc1 = {{15, kVolume}, plc_p1_init, plc_p1_exec};

}  // namespace

plc_proctbl* const plc_proctbllist[] = {&plc_proc1, nullptr};
