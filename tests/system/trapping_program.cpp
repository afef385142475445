// A program of thread A of the counting program, whose scan writes, after a few scans, through a pointer to a signal
// that the node lacks, and which was therefore left null. Built with THROWS_IN_INIT, its init throws instead; with
// OVERFLOWS_IN_EXEC, that scan runs out of stack.
#include <stdexcept>

#include "plc/plc.h"
#include "tests/support/overflow.h"
#include "tests/system/counting_program.h"

namespace {

constexpr test::CountingThread kObjects = test::kCountingThreads[0];
constexpr orv_tOid kMissingSignal = {99, test::kCountingVolume};
constexpr orv_tInt32 kScansBeforeTheFault = 5;

void* count;
void* missing;

void* init(int type, plc_sThread* tp) {
#ifdef THROWS_IN_INIT
  if (type == 2) throw std::runtime_error("no recipe for this plant");
#endif
  const plc_t_rtdbref signals[] = {
      {&count, cdh_ObjidToAref(kObjects.count), orv_eClass_Iv, 4, plc_eUse_Write},
      {&missing, cdh_ObjidToAref(kMissingSignal), orv_eClass_Iv, 4, plc_eUse_Write},
      {},
  };
  if (type == 2) plc_rtdbref(signals, tp);
  return nullptr;
}

// The null pointer is the point: a sanitizer's check would end the process before the fault does.
[[gnu::no_sanitize("null")]] void* exec(int, plc_sThread*) {
  orv_tInt32& scans = *static_cast<orv_tInt32*>(count);
  if (++scans != kScansBeforeTheFault) return nullptr;
#ifdef OVERFLOWS_IN_EXEC
  test::overflow_stack();
#else
  *static_cast<orv_tInt32*>(missing) = scans;
#endif
  return nullptr;
}

plc_proctbl control = {kObjects.thread, init, exec};

}  // namespace

plc_proctbl* const plc_proctbllist[] = {&control, nullptr};
