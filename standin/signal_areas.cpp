/*
 * Counts the signals in the loaded database, creates the area objects that hold their values and
 * has `io_init_signals` place the signals in them. The order in `start_signals` matters: an area
 * gets its size from the counts when it is created, so the signal objects must exist by then. The
 * counts are a forecast in a plain IOHandler struct and have to follow the rules of
 * `io_init_signals`; the real IOHandler object is fetched only afterwards.
 */
#include "standin/signal_areas.h"

#include "access/gdh.h"
#include "base/status.h"
#include "classes/areas.h"
#include "io/signals.h"
#include "standin/check.h"

namespace standin {
namespace {

using orv::ok;
using Counts = orv_sClass_IOHandler;

// Do and Po share DoCount, so `count_signals` adds and does not assign: 3 Do and 2 Po objects make
// 5.
constexpr struct {
  orv_tCid cid;
  orv_tUInt32 Counts::*count;
} kSignalKinds[] = {
    {orv_eClass_Di, &Counts::DiCount},   {orv_eClass_Do, &Counts::DoCount}, {orv_eClass_Po, &Counts::DoCount},
    {orv_eClass_Ai, &Counts::AiCount},   {orv_eClass_Ao, &Counts::AoCount}, {orv_eClass_Co, &Counts::CoCount},
    {orv_eClass_Dv, &Counts::DvCount},   {orv_eClass_Av, &Counts::AvCount}, {orv_eClass_Ii, &Counts::IiCount},
    {orv_eClass_Io, &Counts::IoCount},   {orv_eClass_Iv, &Counts::IvCount}, {orv_eClass_ATv, &Counts::ATvCount},
    {orv_eClass_DTv, &Counts::DTvCount}, {orv_eClass_Sv, &Counts::SvCount},
};

constexpr orv_tUInt32 kBlockAlignment = 8;

orv_tUInt32 count_instances(orv_tCid cid) {
  orv_tUInt32 count = 0;
  orv_sAttrRef instance;
  for (orv_tStatus sts = gdh_GetClassListAttrRef(cid, &instance); ok(sts);
       sts = gdh_GetNextAttrRef(cid, &instance, &instance)) {
    ++count;
  }
  return count;
}

// A class without an ActualValue adds nothing. Otherwise each signal adds its elements to
// `entries` and its size, rounded up to a multiple of 8, to `bytes`: 3 signals of 5 elements and
// 10 bytes add 15 and 48.
void count_blocks(orv_tCid base, orv_tUInt32& entries, orv_tUInt32& bytes) {
  orv_tCid cid = 0;
  for (orv_tStatus sts = gdh_GetSubClassList(base, &cid); ok(sts); sts = gdh_GetNextSubClass(base, cid, &cid)) {
    orv_tUInt32 size = 0;
    orv_tUInt32 elements = 0;
    if (!ok(gdh_MDAttribute(cid, nullptr, ".ActualValue", nullptr, &size, nullptr, &elements))) continue;

    const orv_tUInt32 signals = count_instances(cid);
    entries += signals * elements;
    bytes += signals * ((size + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment);
  }
}

void create(const char* name, orv_tCid cid, orv_tUInt32 size) {
  orv_tOid oid;
  check(gdh_CreateObject(name, cid, size, &oid, orv_cNOid, 0, orv_cNOid), name);
}

}  // namespace

orv_sClass_IOHandler count_signals() {
  // The ATv count starts at one, so 2 ATv objects give 3.
  Counts counts{.ATvCount = 1};
  for (const auto& kind : kSignalKinds) counts.*kind.count += count_instances(kind.cid);
  count_blocks(orv_eClass_Bi, counts.BiCount, counts.BiSize);
  count_blocks(orv_eClass_Bo, counts.BoCount, counts.BoSize);
  return counts;
}

void create_areas(const orv_sClass_IOHandler& counts) {
  create("orvNode-active", orv_eClass_NodeHier, 0);
  create("orvNode-active-io", orv_eClass_NodeHier, 0);
  for (const orv::AreaDefinition& area : orv::kAreas) create(area.name, area.cid, area.size(counts));
}

orv_sClass_IOHandler& start_signals() {
  create_areas(count_signals());
  check(io_init_signals(), "io_init_signals");

  orv_sClass_IOHandler* handler = nullptr;
  check(io_get_iohandler_object(&handler, nullptr), "io_get_iohandler_object");
  handler->IOReadWriteFlag = 1;

  // Its status tells only how its walk ended.
  gdh_MountDynClients();
  return *handler;
}

}  // namespace standin
