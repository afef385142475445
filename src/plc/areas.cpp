/*
 * Links a process to the shared areas of its I/O values and gives each thread a private copy to
 * work on. The base areas must be linked first, since a thread's copy takes its sizes from them.
 * After that, `copy_areas` refreshes the copy, holding a separate lock for numbers, times and
 * strings.
 */
#include "plc/areas.h"

#include <cstring>

#include "access/gdh.h"
#include "base/errh.h"
#include "shm/lck.h"

plc_sDlink plc_sArea::*plc_sArea::member(orv::Area area) {
  using A = plc_sArea;
  // Indexed by the value of `Area`, so the entries must keep the order of that enumeration. The
  // assertion below checks their number, not their order.
  static constexpr plc_sDlink A::*kMembers[] = {
      &A::ai_a, &A::ao_a,  &A::av_a,  &A::ca_a,  &A::co_a,  &A::di_a,     &A::do_a, &A::dv_a,
      &A::ii_a, &A::io_a,  &A::iv_a,  &A::atv_a, &A::dtv_a, &A::sv_a,     &A::bi_a, &A::bo_a,
      &A::av_i, &A::dv_i,  &A::iv_i,  &A::ai_i,  &A::di_i,  &A::ii_i,     &A::ao_i, &A::do_i,
      &A::io_i, &A::atv_i, &A::dtv_i, &A::sv_i,  &A::bi_i,  &A::bi_isize, &A::bo_i, &A::bo_isize,
  };
  static_assert(std::size(kMembers) == orv::kAreas.size());
  return kMembers[static_cast<std::size_t>(area)];
}

namespace orv::plc {
namespace {

using enum Area;

/// Their elements are single words, which no reader can find half written.
constexpr Area kNumberAreas[] = {kAi, kAo, kAv, kCa, kCo, kDi, kDo, kDv, kIi, kIo, kIv, kBi, kBo};

constexpr Area kValueAreas[] = {kAi, kAo, kAv, kCa, kCo, kDi, kDo, kDv, kIi, kIo, kIv, kATv, kDTv, kSv, kBi, kBo};

// Linked for the process, but not copied to the threads.
constexpr Area kInitAreas[] = {kAvInit, kDvInit,  kIvInit,  kAiInit, kAoInit, kDiInit,     kDoInit, kIiInit,
                               kIoInit, kATvInit, kDTvInit, kSvInit, kBiInit, kBiInitSize, kBoInit, kBoInitSize};

orv_tStatus dlink_area(plc_sDlink* dp, const char* name, orv_tUInt32 size) {
  *dp = {.size = size};
  // An area without elements is no error: its link stays empty, and later steps skip it by its
  // size.
  if (size == 0) return PLC__SUCCESS;

  // A link by name would subscribe to an object that is missing, and accept one that is too small.
  orv_tUInt32 actual_size = 0;
  orv_tStatus sts = gdh_NameToObjid(name, &dp->oid);
  if (ok(sts)) sts = gdh_GetObjectSize(dp->oid, &actual_size);
  // A larger object is accepted: 800 bytes serve a request for 400, but not the reverse.
  if (ok(sts) && actual_size < size) sts = GDH__SIZE;
  if (ok(sts)) sts = gdh_RefObjectInfo(name, &dp->p, &dp->sid, size);

  if (failed(sts)) errh_Error("Direct link object %s, %m", name, sts);
  return sts;
}

// Stops at the first area that fails; those before it stay linked.
orv_tStatus link_areas(plc_sProcess& process, std::span<const Area> areas) {
  for (const Area area : areas) {
    const AreaDefinition& definition = definition_of(area);
    const orv_tStatus sts = dlink_area(&process.base[area], definition.name, definition.size(*process.IOHandler));
    if (failed(sts)) return sts;
  }
  return PLC__SUCCESS;
}

void copy_area(plc_sThread& thread, Area area) {
  const plc_sDlink& copy = thread.copy[area];
  if (copy.size != 0) std::memcpy(copy.p, thread.pp->base[area].p, copy.size);
}

void copy_numbers(plc_sThread& thread) {
  // Held across all the number areas, so a holder of the same mutex cannot change some of them
  // between two copies.
  const threads::MutexLock lock(&thread.pp->io_copy_mutex);
  for (const Area area : kNumberAreas) copy_area(thread, area);
}

void copy_times(plc_sThread& thread, const orv_tTime* system_time) {
  const shm::NamedLock lock(lck_eLock_Time);
  // Set under the same lock as the copying and before it. A null on either side skips only this
  // step.
  if (system_time != nullptr && thread.pp->system_time != nullptr) *thread.pp->system_time = *system_time;
  copy_area(thread, kATv);
  copy_area(thread, kDTv);
}

void copy_strings(plc_sThread& thread) {
  const shm::NamedLock lock(lck_eLock_Str);
  copy_area(thread, kSv);
}

}  // namespace

orv_tStatus link_io_base_areas(plc_sProcess* pp) {
  const orv_tStatus sts = link_areas(*pp, kValueAreas);
  return ok(sts) ? link_areas(*pp, kInitAreas) : sts;
}

void link_io_copy_areas(plc_sThread* tp) {
  for (const Area area : kValueAreas) {
    plc_sDlink& copy = tp->copy[area];
    copy = tp->pp->base[area];
    // Replaces the shared address just taken over from the base with the thread's own storage,
    // which `copy_storage` must keep alive. Without this the thread would work directly on the
    // shared area.
    if (copy.size != 0) copy.p = tp->copy_storage.emplace_back(copy.size).data();
  }
}

// Numbers are copied on every call, times and strings only if the thread's flags ask for them.
// Without `tim_copy_lock` the given `system_time` is not stored either.
void copy_areas(plc_sThread& thread, const orv_tTime* system_time) {
  copy_numbers(thread);
  if (thread.tim_copy_lock) copy_times(thread, system_time);
  if (thread.str_copy_lock) copy_strings(thread);
}

}  // namespace orv::plc
