// The PLC program of wake_lateness: it notes how long after the start of its period it begins.
#include "bench/lateness.h"
#include "plc/plc.h"

namespace {

void* lateness;

constexpr plc_t_rtdbref kObjects[] = {
    {&lateness, cdh_ObjidToAref(bench::kLatenessObject), orv_cNCid, sizeof(bench::Lateness), plc_eUse_Object},
    {},
};

void* init(int type, plc_sThread* tp) {
  if (type == 1) plc_rtdbref(kObjects, tp);
  return nullptr;
}

void* exec(int, plc_sThread* tp) {
  static_cast<bench::Lateness*>(lateness)->note(tp->sync_time);
  return nullptr;
}

plc_proctbl thread = {bench::kLatenessThread, init, exec};

}  // namespace

plc_proctbl* const plc_proctbllist[] = {&thread, nullptr};
