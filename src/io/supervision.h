// The ASup and DSup objects below the signals of an I/O context, evaluated after each input pass.
// Everything here runs in the context's thread, and writes the objects' bodies without a lock.
#pragma once

#include "classes/supervision.h"
#include "io/io.h"

/// A supervision's place in the list of running delays.
struct sSupTimerLink {
  sSupTimerLink* NextTimerP;
  plc_sTimer* TimerP;  ///< Not null exactly while the link is in that list.
};

using sASupLstLink = struct s_ASupLstLink;
struct s_ASupLstLink : sSupTimerLink {
  sASupLstLink* NextP;
  orv_sClass_ASup* SupP;
  const orv_tFloat32* ValueP;
};

using sDSupLstLink = struct s_DSupLstLink;
struct s_DSupLstLink : sSupTimerLink {
  sDSupLstLink* NextP;
  orv_sClass_DSup* SupP;
  const orv_tBoolean* ValueP;
};

using io_sSupCtx = struct io_sSupCtx_;
struct io_sSupCtx_ {
  sSupTimerLink* TimerLstP = nullptr;
  sASupLstLink* ASupAnaLstP = nullptr;
  sDSupLstLink* DSupDigLstP = nullptr;
  orv_tFloat32 TimerTime = 0;  ///< The scan time, in which delays are counted.

  // Where each list's next link goes.
  sSupTimerLink** timer_end = &TimerLstP;
  sASupLstLink** analog_end = &ASupAnaLstP;
  sDSupLstLink** digital_end = &DSupDigLstP;
};

/// Makes an empty context, even when `CycleTime` is not positive (`IO__TIMEINVALID`). `io_ClearSupLst` frees it.
/// Null with `IO__ALLOC` when the heap runs out.
orv_tStatus io_InitSupLst(io_tSupCtx* Ctx, orv_tFloat32 CycleTime);

/// Takes on the supervision children of a signal with body `ObjP`: ASup for Ai and Ao, DSup for Di, Do and Po. A delay
/// that an earlier process left running starts over. `IO__ALLOC` when the heap runs out, with the links made so far.
orv_tStatus io_ConnectToSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP);
orv_tStatus io_ConnectToAnaSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP);
orv_tStatus io_ConnectToDigSupLst(io_tSupCtx Ctx, orv_tCid Class, orv_tOid ObjId, const void* ObjP);

/// Evaluates every supervision, then counts the delays down.
orv_tStatus io_ScanSupLst(io_tSupCtx Ctx);

orv_tStatus io_ScanSupTimerLst(io_tSupCtx Ctx);

/// Stops the running delays and frees the context.
orv_tStatus io_ClearSupLst(io_tSupCtx Ctx);

/// Evaluates `o`, the body of link `TimerLstP`, for the value `In`. Without `con` it can only return to normal.
void ASup_exec_io(io_tSupCtx Ctx, sASupLstLink* TimerLstP, orv_sClass_ASup* o, orv_tFloat32 In, orv_tBoolean con);
void DSup_exec_io(io_tSupCtx Ctx, sDSupLstLink* TimerLstP, orv_sClass_DSup* o, orv_tBoolean In, orv_tBoolean con);
