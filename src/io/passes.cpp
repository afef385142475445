// The life of a context: Init, the passes of each scan, and Close.
#include <memory>

#include "access/gdh.h"
#include "base/errh.h"
#include "io/io.h"
#include "io/out_of_memory.h"
#include "io/signals.h"
#include "io/supervision.h"
#include "io/tree.h"

using namespace orv;
using namespace orv::io;

namespace {

// The two walks call `visit(record, arguments...)`, with the records that a method of `record` takes after the context,
// and return the first failing status that it gives.

template <class Visit>
orv_tStatus top_down(const io_sCtx& ctx, Visit visit) {
  for (io_sAgent& agent : agents(ctx)) {
    if (const orv_tStatus sts = visit(agent, &agent); failed(sts)) return sts;
    for (io_sRack& rack : racks(agent)) {
      if (const orv_tStatus sts = visit(rack, &agent, &rack); failed(sts)) return sts;
      for (io_sCard& card : cards(rack)) {
        if (const orv_tStatus sts = visit(card, &agent, &rack, &card); failed(sts)) return sts;
      }
    }
  }
  return IO__SUCCESS;
}

// Children come before their parent, while siblings keep their list order. An agent A with rack R1
// (cards C1, C2) and an empty rack R2 is visited as C1, C2, R1, R2, A.
template <class Visit>
orv_tStatus bottom_up(const io_sCtx& ctx, Visit visit) {
  for (io_sAgent& agent : agents(ctx)) {
    for (io_sRack& rack : racks(agent)) {
      for (io_sCard& card : cards(rack)) {
        if (const orv_tStatus sts = visit(card, &agent, &rack, &card); failed(sts)) return sts;
      }
      if (const orv_tStatus sts = visit(rack, &agent, &rack); failed(sts)) return sts;
    }
    if (const orv_tStatus sts = visit(agent, &agent); failed(sts)) return sts;
  }
  return IO__SUCCESS;
}

// Both flags are read through pointers into the objects' bodies at the start of a pass, so a
// change takes effect with the next pass and does not interrupt a running one.
bool is_stopped(const io_sCtx& ctx) { return ctx.Node->EmergBreakTrue != 0 || ctx.IOHandler->IOReadWriteFlag == 0; }

bool is_in_process(const io_sCtx& ctx, const Unit& unit) { return (unit.Process & ctx.Process) != 0; }
// A card's `Process` is 0, so the test above would leave out every card. This overload matches a
// card more closely and is chosen for it.
bool is_in_process(const io_sCtx&, const io_sCard&) { return true; }

// Agents have no `MethodDisabled`, so they need an overload of their own; the template below would
// not compile for them.
bool is_disabled(const io_sAgent&) { return false; }
bool is_disabled(const auto& rack_or_card) { return rack_or_card.MethodDisabled != 0; }

bool takes_part(const io_sCtx& ctx, const auto& record, io_mAction action) {
  return (record.Action & action) != 0 && record.initialised && is_in_process(ctx, record) && !is_disabled(record);
}

/// Counts one scan for `unit`, and calls `method` if that ends its interval.
orv_tStatus count_scan(Unit& unit, auto method) {
  // With an interval of 3, a call sets the counter to 3; the next two scans take it to 2 and 1,
  // and the third calls again. An interval of 1 or less calls on every scan.
  if (unit.scan_interval_cnt > 1) {
    --unit.scan_interval_cnt;
    return IO__SUCCESS;
  }

  const orv_tStatus sts = method();
  // After a failure the counter stays as it is, so the method is due again on the next scan
  // instead of after a full interval.
  if (ok(sts)) unit.scan_interval_cnt = unit.scan_interval;
  return sts;
}

orv_tStatus create_context(io_mProcess process, orv_tOid thread, io_tCtx* ctx, int relativ_vector, float scan_time,
                           TreePurpose purpose) {
  // Written as a negation so that NaN is refused too; `scan_time <= 0` would let it through.
  if (!(scan_time > 0)) return IO__TIMEINVALID;

  orv_sClass_IOHandler* handler = nullptr;
  orv_tOid node;
  void* node_body = nullptr;
  orv_tStatus sts = io_get_iohandler_object(&handler, nullptr);
  if (ok(sts)) sts = gdh_GetNodeObject(orv_cNNid, &node);
  if (ok(sts)) sts = gdh_ObjidToPointer(node, &node_body);
  // Up to here `*ctx` is untouched, so a failed lookup leaves the caller nothing to close.
  if (failed(sts)) return sts;

  *ctx = std::make_unique<io_sCtx>(io_sCtx{.Process = process,
                                           .Thread = thread,
                                           .RelativVector = relativ_vector,
                                           .Node = static_cast<orv_sNode*>(node_body),
                                           .IOHandler = handler,
                                           .ScanTime = scan_time})
             .release();
  // The context has already been handed to the caller, so whatever a later failure or an exhausted
  // heap leaves half built can still be released through `io_close`.
  if (purpose == TreePurpose::kScan) sts = io_InitSupLst(&(*ctx)->SupCtx, scan_time);
  if (failed(sts)) return sts;

  return is_stopped(**ctx) ? IO__IS_STOPPED : build_tree(**ctx, node, purpose);
}

orv_tStatus call_init_methods(io_tCtx ctx) {
  bool reads_or_writes = false;
  const orv_tStatus sts = top_down(*ctx, [&](auto& record, auto*... arguments) {
    if (record.Init == nullptr || !is_in_process(*ctx, record) || is_disabled(record)) return IO__SUCCESS;

    const orv_tStatus result = unless_out_of_memory([&] { return record.Init(ctx, arguments...); });
    // Keeps Read and Write away from a record whose Init failed. The failing status then ends the
    // walk, so the records after it do not get their Init.
    record.initialised = ok(result);
    reads_or_writes |= (record.Action & (io_mAction_Read | io_mAction_Write)) != 0;
    return result;
  });
  if (failed(sts) || reads_or_writes) return sts;

  errh_Info("IO init: no read or write actions found for this process");
  return IO__NO_RWACTION;
}

}  // namespace

orv_tStatus io_init(io_mProcess process, orv_tOid thread, io_tCtx* ctx, int relativ_vector, float scan_time) {
  const orv_tStatus sts = unless_out_of_memory(
      [&] { return create_context(process, thread, ctx, relativ_vector, scan_time, TreePurpose::kScan); }, IO__ALLOC);
  // Compares with `IO__SUCCESS` instead of using `ok`, because `IO__IS_STOPPED` is a success as
  // well. Going on with its empty tree would replace that status by `IO__NO_RWACTION`.
  return sts == IO__SUCCESS ? call_init_methods(*ctx) : sts;
}

orv_tStatus io_init_swap(io_mProcess process, orv_tOid thread, io_tCtx* ctx, int relativ_vector, float scan_time) {
  const orv_tStatus made = unless_out_of_memory(
      [&] { return create_context(process, thread, ctx, relativ_vector, scan_time, TreePurpose::kSwapOnly); },
      IO__ALLOC);
  if (made != IO__SUCCESS) return made;

  for (io_sAgent& agent : agents(**ctx)) {
    if ((agent.Action & io_mAction_Swap) == 0) continue;
    const auto swap_init = [&] { return agent.Swap(*ctx, &agent, io_eEvent_IoCommSwapInit); };
    if (const orv_tStatus sts = unless_out_of_memory(swap_init); failed(sts)) return sts;
  }
  return IO__SUCCESS;
}

orv_tStatus io_read(io_tCtx ctx) {
  if (is_stopped(*ctx)) return IO__IS_STOPPED;

  const orv_tStatus sts = top_down(*ctx, [ctx](auto& record, auto*... arguments) {
    // Cleared before any test, so a mark left by a scan without an output pass cannot let a later
    // Write through.
    record.read_in_scan = false;
    if (!takes_part(*ctx, record, io_mAction_Read)) return IO__SUCCESS;

    return count_scan(record, [&] {
      // Set only when the Read is due. On the scans in between the mark stays false, and
      // `io_write` skips the record as well.
      record.read_in_scan = true;
      return record.Read(ctx, arguments...);
    });
  });

  // Supervision is evaluated only after a complete input pass; a failing Read leaves it out for
  // that scan.
  if (ok(sts) && ctx->SupCtx != nullptr) io_ScanSupLst(ctx->SupCtx);
  return sts;
}

orv_tStatus io_write(io_tCtx ctx) {
  if (is_stopped(*ctx)) return IO__IS_STOPPED;

  return bottom_up(*ctx, [ctx](auto& record, auto*... arguments) {
    // Taking the mark also clears it, so one Read allows at most one Write.
    const bool was_read = std::exchange(record.read_in_scan, false);
    if (!takes_part(*ctx, record, io_mAction_Write)) return IO__SUCCESS;

    const auto write = [&] { return record.Write(ctx, arguments...); };
    // A record that also reads shares one counter between both passes. Counting here again would
    // take two steps per scan, so only records without a Read action count in this pass.
    if ((record.Action & io_mAction_Read) == 0) return count_scan(record, write);
    return was_read ? write() : IO__SUCCESS;  // The input pass has counted this scan.
  });
}

orv_tStatus io_swap(io_tCtx ctx, io_eEvent event) {
  // Relies on the numbering of the events: 0 and 1 are the emergency breaks, and an event with a
  // higher number is held back while I/O is stopped.
  if (event > io_eEvent_IoCommEmergencyBreak && is_stopped(*ctx)) return IO__IS_STOPPED;

  return top_down(*ctx, [ctx, event](auto& record, auto*... arguments) {
    const bool swaps = (record.Action & io_mAction_Swap) != 0 && !is_disabled(record);
    // A swap can be the first to make what an object needs, as Init does in the PLC.
    return swaps ? unless_out_of_memory([&] { return record.Swap(ctx, arguments..., event); }) : IO__SUCCESS;
  });
}

orv_tStatus io_close(io_tCtx ctx) {
  const orv_tStatus sts = bottom_up(*ctx, [ctx](auto& record, auto*... arguments) {
    // Neither `initialised` nor `MethodDisabled` is asked, so a record that a driver has disabled
    // still gets to release what its Init made.
    return record.Close != nullptr && is_in_process(*ctx, record) ? record.Close(ctx, arguments...) : IO__SUCCESS;
  });
  // Returns before ownership is taken, so `ctx` remains valid. Calling `io_close` again starts
  // from the first record, including those whose Close has already succeeded.
  if (failed(sts)) return sts;

  // Frees the context on return, after the supervision list and the tree, which are both reached
  // through it, have been released.
  const std::unique_ptr<io_sCtx> owner(ctx);
  if (ctx->SupCtx != nullptr) io_ClearSupLst(ctx->SupCtx);
  free_tree(*ctx);
  return IO__SUCCESS;
}
