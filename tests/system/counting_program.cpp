/*
 * Supplies a PLC program whose threads share one template, instantiated per row of
 * `kCountingThreads`, so that each has static pointers of its own. `init` gives the addresses of
 * these pointers to `plc_rtdbref`, and `exec` goes through them unchecked, so linking has to come
 * before the first scan. The tables at the end name the threads and the I/O methods.
 */
#include "tests/system/counting_program.h"

#include "base/clock.h"
#include "io/methods.h"
#include "plc/plc.h"

namespace {

template <int kIndex>
struct Counter {
  static constexpr test::CountingThread kObjects = test::kCountingThreads[kIndex];

  static inline void* count_before;
  static inline void* count;
  static inline void* hold;  // Bound for writing, which leads to the shared cell and not to the scan's copy.

  static void* init(int type, plc_sThread* tp) {
    const plc_t_rtdbref signals[] = {
        {&count_before, cdh_ObjidToAref(kObjects.count), orv_eClass_Iv, 4, plc_eUse_Read},
        {&count, cdh_ObjidToAref(kObjects.count), orv_eClass_Iv, 4, plc_eUse_Write},
        {&hold, cdh_ObjidToAref(kObjects.hold), orv_eClass_Dv, 4, plc_eUse_Write},
        {},
    };
    if (type == 2) plc_rtdbref(signals, tp);
    return nullptr;
  }

  // The atomic load makes each round look at the cell again, so a change from outside ends the
  // wait. A scan that then reads 7 through `count_before` stores 8 through `count`, which is bound
  // to the same signal.
  static void* exec(int, plc_sThread*) {
    while (std::atomic_ref(*static_cast<orv_tBoolean*>(hold))) orv::sleep_for(std::chrono::milliseconds(1));
    *static_cast<orv_tInt32*>(count) = *static_cast<orv_tInt32*>(count_before) + 1;
    return nullptr;
  }

  static inline plc_proctbl entry = {kObjects.thread, init, exec};
};

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack*) { return IO__SUCCESS; }

constexpr orv_sMethodBinding kProjectRack[] = {{"IoRackInit", IoRackInit}, {}};

}  // namespace

#ifdef NAMES_A_TWICE
// As a table into which a row was copied and not changed.
plc_proctbl twice_a = Counter<0>::entry;
plc_proctbl* const plc_proctbllist[] = {&Counter<0>::entry, &twice_a, nullptr};
#else
plc_proctbl* const plc_proctbllist[] = {&Counter<0>::entry, &Counter<1>::entry, nullptr};
#endif

const orv_sClassBinding orv_gUser_IoUserClassMethods[] = {{"ProjectRack", kProjectRack}, {}};
