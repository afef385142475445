// What the runtime keeps for the process and for each scan thread. The records live until the process ends.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <span>
#include <vector>

#include "classes/areas.h"
#include "classes/plc.h"
#include "messaging/qcom.h"
#include "threads/que.h"

using io_tCtx = struct io_sCtx*;
using redu_tCtx = struct redu_sCtx*;

/// A link to an area object, or a thread's copy of the area.
struct plc_sDlink {
  void* p;  ///< Null if `size` is 0.
  orv_tObjid oid;
  orv_tSubid sid;
  orv_tUInt32 size;  ///< In bytes.

  template <class Element>
  std::span<Element> as() const {
    return {static_cast<Element*>(p), size / sizeof(Element)};
  }
};

/// The areas of classes/areas.h: sixteen of values, then those that lead to the initial values.
struct plc_sArea {
  plc_sDlink ai_a, ao_a, av_a;    ///< `orv_tFloat32`
  plc_sDlink ca_a, co_a;          ///< `orv_tInt32`: the counters' absolute and raw values.
  plc_sDlink di_a, do_a, dv_a;    ///< `orv_tBoolean`
  plc_sDlink ii_a, io_a, iv_a;    ///< `orv_tInt32`
  plc_sDlink atv_a, dtv_a, sv_a;  ///< `orv_tTime`, `orv_tDeltaTime`, `orv_tString80`
  plc_sDlink bi_a, bo_a;          ///< Bytes.
  plc_sDlink av_i, dv_i, iv_i;    ///< `orv_tRtdbRef`, as all the rest.
  plc_sDlink ai_i, di_i, ii_i;
  plc_sDlink ao_i, do_i, io_i;
  plc_sDlink atv_i, dtv_i, sv_i;
  plc_sDlink bi_i, bi_isize;  ///< The second tells where in the area each element lies.
  plc_sDlink bo_i, bo_isize;

  plc_sDlink& operator[](orv::Area area) { return this->*member(area); }
  const plc_sDlink& operator[](orv::Area area) const { return this->*member(area); }

 private:
  static plc_sDlink plc_sArea::*member(orv::Area area);
};

struct plc_sThread;

struct plc_sProcess {
  int thread_count;
  plc_sThread* thread;
  orv_sNode* Node;
  orv_sClass_IOHandler* IOHandler;
  orv_sClass_PlcProcess* PlcProcess;
  orv_sClass_SimulateConfig* SimConfig;  ///< Null if the node has none.
  orv_tFullName nodeName;
  qcom_sQid eventQ;             ///< On which the main thread waits for the init flags.
  orv_tOid oid;                 ///< Of the PlcProcess object.
  int index;                    ///< That object's place among the node's, from 0.
  orv_tUInt32 sigmask;          ///< The process's own bit among the init flags, or 0.
  thread_sMutex io_copy_mutex;  ///< Keeps the threads' copying of the areas apart.
  plc_sArea base;
  int is_core;
  orv_tTime* system_time;  ///< Element 0 of the shared ATv area, or null.
};

/// A scan thread. Once it runs, all but `exit` and the two queues is its own.
struct plc_sThread {
  // For the program.
  plc_sArea copy;  ///< The value areas, as they were before this scan's code began.
  float f_scan_time;
  orv_tDeltaTime scan_time;
  float ActualScanTime;        ///< Seconds from the start of the previous scan to the start of this one.
  orv_tBoolean first_scan;     ///< Until the code has run once.
  orv_tUInt32 loops;           ///< The scans completed.
  unsigned ext_retry_connect;  ///< 1 for one scan about every five seconds: the time to try a lost connection again.
  int tim_copy_lock;           ///< Set by a program that reads ATv or DTv signals, which are not copied otherwise.
  int str_copy_lock;           ///< Likewise for Sv signals.
  orv_sClass_PlcThread* PlcThread;

  // Who it is.
  plc_sProcess* pp;
  thread_s tid;
  orv_tOName name;    ///< Of the PlcThread object.
  orv_sAttrRef aref;  ///< That object.
  orv_tDlid dlid;
  int prio;
  void* (*init)(int type, plc_sThread* tp);
  void* (*exec)(int, plc_sThread* tp);
  std::vector<std::vector<std::byte>> copy_storage;  ///< What `copy` points at.

  // Orders and answers. A link carries one value at a time, so each queue has its own.
  std::atomic<bool> exit;
  que_sQue q_in;
  que_sQue q_out;
  lst_sEntry event;
  lst_sEntry answer;

  // Time keeping: on the monotonic clock, but for the `_abs` times, which are on the wall clock. Of those, a scan
  // writes `before_scan_abs` alone; the other two stay zero.
  int i_scan_time;      ///< In milliseconds.
  orv_tTime sync_time;  ///< The start of the current period.
  orv_tTime one_before_scan, before_scan, after_scan;
  orv_tTime one_before_scan_abs, before_scan_abs, after_scan_abs;
  orv_tDeltaTime delta_scan;
  orv_tTime mean_start;  ///< The start of the stretch that `ScanTimeMean` covers.
  orv_tBoolean log;      ///< Statistics are kept.
  orv_tUInt32 sliped;    ///< The periods that began before the previous scan had ended.
  int skip_count;        ///< The late scans in a row that were started at once.
  unsigned ext_retry_connect_cnt;
  lst_sEntry* csup_lh;  ///< Null if the node has no CycleSup object.

  // What the statistics' `Count` and `Sum` stand for, which their 32 bits cannot hold over a long run.
  orv_tUInt64 scans_logged;  ///< `Count` wraps.
  double time_in_scans;      ///< In seconds. A sum in single precision stops growing within 2^24 scans.

  // I/O.
  io_tCtx plc_io_ctx;  ///< Null or half initialised unless `io_ready`.
  bool io_ready;
  orv_tBoolean emergency_break_old;

  // The simulator.
  orv_tBoolean sim_initdone_old;
  orv_tBoolean sim_disable_old;
  unsigned sim_idx;  ///< The thread's slot in the SimulateConfig object.
  unsigned sim_halted;
  unsigned sim_singlestep;  ///< It has taken its step, and waits for the others to take theirs.
  bool was_halted;          ///< In the previous scan.

  // Redundancy.
  redu_tCtx redu;                       ///< Null without it.
  orv_eRedundancyState redu_state_old;  ///< As of the last scan that ran the code or took a message.
  int redu_table_version_req_sent;
  bool was_passive;  ///< In the previous scan, whether or not a message came.
};
