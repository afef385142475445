/*
 * Supervises signal values against limits and positions, and can delay a detection by a timer.
 * Connecting a signal appends a link for each matching child to the analog or the digital list of
 * the context; `io_ScanSupLst` then runs both lists and ends with the timer list, which threads
 * through the same links while a delay runs. Cells are looked up once, when connecting, so the
 * signals need theirs beforehand, and `io_ClearSupLst` has to come last.
 */
#include "io/supervision.h"

#include <memory>

#include "base/time.h"
#include "classes/signals.h"
#include "io/lookup.h"
#include "io/numbers.h"
#include "io/out_of_memory.h"

using namespace orv;

namespace {

void stop(plc_sTimer& timer) {
  timer.TimerFlag = 0;
  timer.TimerCount = 0;
}

/// Appends a link for each child of `signal` that is of class `cid`.
template <class Link>
orv_tStatus connect(orv_tOid signal, orv_tRtdbRef cell, orv_tCid cid, Link**& list_end) {
  // `list_end` refers to the context's pointer to the last `NextP`, so links are appended without
  // a walk and scanned in the order of connecting.
  return io::for_each_child(signal, [&](orv_tOid child) {
    orv_tCid child_class;
    if (const orv_tStatus sts = gdh_GetObjectClass(child, &child_class); failed(sts) || child_class != cid) return sts;

    auto link = std::make_unique<Link>();
    if (const orv_tStatus sts = io::body_address(cdh_ObjidToAref(child), &link->SupP); failed(sts)) return sts;
    link->ValueP = static_cast<decltype(Link::ValueP)>(gdh_TranslateRtdbPointer(cell));

    plc_sTimer& timer = link->SupP->Timer;
    if (cid == orv_eClass_DSup) timer.TimerDO = &timer.TimerDODum;
    if (timer.TimerFlag) {  // No list holds that timer any more, so it would never end.
      stop(timer);
      // Lets `detect()` start the delay afresh.
      link->SupP->DetectCheck = 1;
    }

    *list_end = link.release();
    list_end = &(*list_end)->NextP;
    return IO__SUCCESS;
  });
}

/// Returns whether a delay may be running that the caller must cancel.
bool return_to_normal(auto& sup) {
  sup.Action = 0;
  if (sup.ReturnCheck) {
    time_GetTime(&sup.ReturnTime);
    sup.ReturnCheck = 0;
    sup.ReturnSend = 1;
  }

  // `AlarmCheck` set and `DetectCheck` cleared means detected but not yet sent, which is when a
  // delay may run.
  if (!sup.AlarmCheck || sup.DetectCheck) return false;
  sup.DetectCheck = 1;
  return true;
}

void start_delay(io_sSupCtx& ctx, sSupTimerLink& link, plc_sTimer& timer) {
  timer.TimerCount = io::saturated<orv_tUInt32>(timer.TimerTime / ctx.TimerTime);
  // A count of 0 starts no timer, and `detect()` goes on to send at once.
  if (timer.TimerFlag || timer.TimerCount == 0) return;

  timer.TimerFlag = 1;
  // A cancelled link stays in the list until the next timer scan; appending it twice would break
  // the chain.
  if (link.TimerP != nullptr) return;
  link.TimerP = &timer;
  *ctx.timer_end = &link;
  ctx.timer_end = &link.NextTimerP;
}

void detect(io_sSupCtx& ctx, sSupTimerLink& link, auto& sup, auto value) {
  sup.Action = 1;
  if (!sup.AlarmCheck || !sup.DetectOn || sup.Blocked) return;

  // Only the first call of a detection gets here, so value and time are those of the start, not of
  // the sending. Later calls wait until the flag falls; then clearing `AlarmCheck` prevents a
  // second message. With a count of 4 the fifth scan sends.
  if (sup.DetectCheck) {
    sup.ActualValue = value;
    start_delay(ctx, link, sup.Timer);
    time_GetTime(&sup.DetectTime);
    sup.DetectCheck = 0;
  }
  if (sup.Timer.TimerFlag) return;

  sup.DetectSend = 1;
  sup.ReturnCheck = 1;
  sup.Acked = 0;
  sup.AlarmCheck = 0;
}

template <class Link>
void free_links(Link* list) {
  while (list != nullptr) const std::unique_ptr<Link> link(std::exchange(list, list->NextP));
}

template <class Signal>
orv_tRtdbRef cell_in(const void* body) {
  return static_cast<const Signal*>(body)->ActualValue;
}

}  // namespace

orv_tStatus io_InitSupLst(io_tSupCtx* Ctx, orv_tFloat32 CycleTime) {
  *Ctx = nullptr;
  const auto make = [Ctx] {
    *Ctx = std::make_unique<io_sSupCtx>().release();
    return IO__SUCCESS;
  };
  if (const orv_tStatus sts = io::unless_out_of_memory(make, IO__ALLOC); failed(sts)) return sts;
  // Written so that NaN is refused too. The context exists by then and stays with the caller.
  if (!(CycleTime > 0)) return IO__TIMEINVALID;

  (*Ctx)->TimerTime = CycleTime;
  return IO__SUCCESS;
}

orv_tStatus io_ConnectToSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP) {
  switch (Class) {
    case orv_eClass_Ai:
    case orv_eClass_Ao: return io_ConnectToAnaSupLst(Ctx, Class, ObjId, ObjP);
    case orv_eClass_Di:
    case orv_eClass_Do:
    case orv_eClass_Po: return io_ConnectToDigSupLst(Ctx, Class, ObjId, ObjP);
    default: return IO__SUCCESS;
  }
}

orv_tStatus io_ConnectToAnaSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP) {
  const orv_tRtdbRef cell = Class == orv_eClass_Ai ? cell_in<orv_sClass_Ai>(ObjP) : cell_in<orv_sClass_Ao>(ObjP);
  return io::unless_out_of_memory([&] { return connect(ObjId, cell, orv_eClass_ASup, Ctx->analog_end); }, IO__ALLOC);
}

orv_tStatus io_ConnectToDigSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP) {
  const orv_tRtdbRef cell = Class == orv_eClass_Di   ? cell_in<orv_sClass_Di>(ObjP)
                            : Class == orv_eClass_Do ? cell_in<orv_sClass_Do>(ObjP)
                                                     : cell_in<orv_sClass_Po>(ObjP);
  return io::unless_out_of_memory([&] { return connect(ObjId, cell, orv_eClass_DSup, Ctx->digital_end); }, IO__ALLOC);
}

void ASup_exec_io(io_tSupCtx Ctx, sASupLstLink* TimerLstP, orv_sClass_ASup* o, orv_tFloat32 In, orv_tBoolean con) {
  // Between the two limits nothing happens: with `High`, a limit of 100 and a hysteresis of 5, 95
  // is normal, 101 is beyond, and 97 is neither, though a delay already begun runs on.
  const bool is_normal = o->High ? In <= o->CtrlLimit - o->Hysteres : In >= o->CtrlLimit + o->Hysteres;
  const bool is_beyond_limit = o->High ? In > o->CtrlLimit : In < o->CtrlLimit;

  if (is_normal) {
    if (return_to_normal(*o)) o->Timer.TimerFlag = 0;
  } else if (con && is_beyond_limit) {
    detect(*Ctx, *TimerLstP, *o, In);
  }
}

void DSup_exec_io(io_tSupCtx Ctx, sDSupLstLink* TimerLstP, orv_sClass_DSup* o, orv_tBoolean In, orv_tBoolean con) {
  if (In != o->CtrlPosition) {
    if (return_to_normal(*o)) o->Timer.TimerCount = 0;
  } else if (con) {
    detect(*Ctx, *TimerLstP, *o, In);
  }
}

orv_tStatus io_ScanSupLst(io_tSupCtx Ctx) {
  for (sASupLstLink* link = Ctx->ASupAnaLstP; link != nullptr; link = link->NextP) {
    ASup_exec_io(Ctx, link, link->SupP, *link->ValueP, 1);
  }
  for (sDSupLstLink* link = Ctx->DSupDigLstP; link != nullptr; link = link->NextP) {
    DSup_exec_io(Ctx, link, link->SupP, *link->ValueP, 1);
  }
  return io_ScanSupTimerLst(Ctx);
}

orv_tStatus io_ScanSupTimerLst(io_tSupCtx Ctx) {
  sSupTimerLink** place = &Ctx->TimerLstP;
  while (sSupTimerLink* link = *place) {
    plc_sTimer& timer = *link->TimerP;
    if (timer.TimerFlag && timer.TimerCount > 1) {
      --timer.TimerCount;
      place = &link->NextTimerP;
    } else {
      // The link is then emptied so that it can be enlisted again; only its timer part is
      // assigned, so `NextP` and `SupP` stay.
      stop(timer);
      *place = link->NextTimerP;
      *link = {};
    }
  }
  // The old end may lie in a link just taken out.
  Ctx->timer_end = place;
  return IO__SUCCESS;
}

orv_tStatus io_ClearSupLst(io_tSupCtx Ctx) {
  const std::unique_ptr<io_sSupCtx> owner(Ctx);
  // Timers live in the supervision objects and outlast the links, so they are stopped first.
  for (const sSupTimerLink* link = Ctx->TimerLstP; link != nullptr; link = link->NextTimerP) stop(*link->TimerP);

  free_links(Ctx->ASupAnaLstP);
  free_links(Ctx->DSupDigLstP);
  return IO__SUCCESS;
}
