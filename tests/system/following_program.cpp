/*
 * Supplies a PLC program with one thread that copies a float between two signals. `init` has
 * `plc_rtdbref` bind the two pointers, which `exec` follows unchecked, so linking must precede the
 * first scan.
 */
#include "tests/system/following_program.h"

#include "plc/plc.h"

namespace {

void* followed;
void* follower;

void* init(int type, plc_sThread* tp) {
  const plc_t_rtdbref signals[] = {
      {&followed, cdh_ObjidToAref(test::kFollowed), orv_eClass_Av, 4, plc_eUse_Read},
      {&follower, cdh_ObjidToAref(test::kFollower), orv_eClass_Av, 4, plc_eUse_Write},
      {},
  };
  if (type == 2) plc_rtdbref(signals, tp);
  return nullptr;
}

void* exec(int, plc_sThread*) {
  *static_cast<orv_tFloat32*>(follower) = *static_cast<orv_tFloat32*>(followed);
  return nullptr;
}

plc_proctbl entry = {test::kFollowingThread, init, exec};

}  // namespace

plc_proctbl* const plc_proctbllist[] = {&entry, nullptr};
