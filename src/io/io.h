// The I/O context of a scan thread: its tree of agents, racks, cards and channels, and the passes over that tree.
// A context belongs to the thread that made it. Its shape does not change between `io_init` and `io_close`.
#pragma once

#include <span>

#include "base/definitions.h"
#include "classes/plc.h"
#include "io/driver_data.h"

/// The processes that serve an I/O object.
using io_mProcess = orv_tBitMask;
inline constexpr io_mProcess io_mProcess_None = 0;
inline constexpr io_mProcess io_mProcess_Plc = 1U << 0;
inline constexpr io_mProcess io_mProcess_IoComm = 1U << 1;
inline constexpr io_mProcess io_mProcess_Profibus = 1U << 2;
inline constexpr io_mProcess io_mProcess_User = 1U << 3;
inline constexpr io_mProcess io_mProcess_User2 = 1U << 4;
inline constexpr io_mProcess io_mProcess_User3 = 1U << 5;
inline constexpr io_mProcess io_mProcess_User4 = 1U << 6;
inline constexpr io_mProcess io_mProcess_Powerlink = 1U << 7;
inline constexpr io_mProcess io_mProcess_All = ~0U;

/// The passes in which an object takes part.
using io_mAction = orv_tBitMask;
inline constexpr io_mAction io_mAction_None = 0;
inline constexpr io_mAction io_mAction_Read = 1U << 0;
inline constexpr io_mAction io_mAction_Write = 1U << 1;
inline constexpr io_mAction io_mAction_Swap = 1U << 2;

enum io_eEvent : orv_tEnum {
  io_eEvent_EmergencyBreak = 0,
  io_eEvent_IoCommEmergencyBreak = 1,
  io_eEvent_IoCommSwapInit = 2,
  io_eEvent_IoCommSwap = 3,
};

enum io_eType : orv_tEnum {
  io_eType_Node = 0,
  io_eType_Agent = 1,
  io_eType_Rack = 2,
  io_eType_Card = 3,
};

using io_tCtx = struct io_sCtx*;
using io_tSupCtx = struct io_sSupCtx_*;
using io_sAgent = struct s_Agent;
using io_sRack = struct s_Rack;
using io_sCard = struct s_Card;

// The methods of a driver. A failing status ends the pass. Close and Swap also reach objects whose Init failed or never
// ran, so they must accept an empty `Local`; Read and Write do not.
using io_tAgentMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap);
using io_tRackMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap, io_sRack* rp);
using io_tCardMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp);
using io_tAgentSwapMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap, io_eEvent event);
using io_tRackSwapMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_eEvent event);
using io_tCardSwapMethod = orv_tStatus (*)(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp, io_eEvent event);

/// One channel of a card, with its signal. An entry with a signal always has a channel and a value cell.
struct io_sChannel {
  void* cop;              ///< The channel's body. Null: the entry is empty.
  orv_tDlid ChanDlid;     ///< Null for a channel that is an attribute of the card.
  orv_sAttrRef ChanAref;  ///< The channel, as an object or an attribute.
  void* sop;              ///< The signal's body, or the attribute that a blob channel moves. Null: no signal.
  orv_tDlid SigDlid;
  orv_sAttrRef SigAref;
  void* vbp;      ///< The signal's value cell: the raw value of a Co, the array of a Bi or Bo, a blob's attribute.
  void* abs_vbp;  ///< The absolute value cell of a Co.
  orv_tCid ChanClass;
  orv_tCid SigClass;
  orv_tUInt32 size;  ///< With `offset` and `mask`: the channel's place in a bus area, or the driver's own.
  orv_tUInt32 offset;
  orv_tUInt32 mask;
  orv_eType SigType;       ///< Of a Bi or Bo signal's elements.
  orv_tUInt32 SigElem;     ///< How many elements a Bi or Bo signal has.
  orv_tUInt32 SigStrSize;  ///< The size of one string of a Bi or Bo signal; the bytes that a blob channel moves.
  orv_tUInt32 udata;       ///< The driver's bits; see `orv::io::kDiagnosticChannel`.
};

namespace orv::io {

/// What agents, racks and cards have in common.
struct Unit {
  orv_tCid Class;
  orv_tOid Objid;
  orv_tOName Name;  ///< With its volume, cut to fit.
  io_mAction Action;
  io_mProcess Process;  ///< All bits for an object without that attribute. 0 for every card.
  void* op;             ///< The object's body.
  orv_tDlid Dlid;
  int scan_interval;      ///< Read and Write are called every this many scans; below 1 counts as 1.
  int scan_interval_cnt;  ///< Scans until the next call.
  bool initialised;       ///< Init has succeeded, or there is none.
  bool read_in_scan;      ///< Read was called and the output pass has not come by yet.
  DriverData Local;
};

template <class Method, class SwapMethod>
struct Methods {
  Method Init;
  Method Close;
  Method Read;
  Method Write;
  SwapMethod Swap;
};

}  // namespace orv::io

struct s_Card : orv::io::Unit, orv::io::Methods<io_tCardMethod, io_tCardSwapMethod> {
  orv_tUInt32 size;    ///< The driver's.
  orv_tUInt32 offset;  ///< The driver's: where the card's part of a bus area begins.
  int AgentControlled;
  int ChanListSize;
  io_sChannel* chanlist;
  int MethodDisabled;  ///< Set by a driver: Init, Read, Write and Swap are no longer called.
  io_sCard* next;
};

struct s_Rack : orv::io::Unit, orv::io::Methods<io_tRackMethod, io_tRackSwapMethod> {
  orv_tUInt32 size;     ///< The driver's.
  orv_tUInt32 offset;   ///< The driver's.
  int AgentControlled;  ///< 0 below the Node agent, else 1.
  io_sCard* cardlist;
  int MethodDisabled;  ///< As for a card. The rack's cards are still served.
  io_sRack* next;
};

struct s_Agent : orv::io::Unit, orv::io::Methods<io_tAgentMethod, io_tAgentSwapMethod> {
  io_sRack* racklist;
  io_sAgent* next;
};

struct io_sCtx {
  io_sAgent* agentlist;  ///< The Node agent, then the others in tree order.
  io_mProcess Process;
  orv_tOid Thread;    ///< The PlcThread object of the owner.
  int RelativVector;  ///< Kept for the owner.
  orv_sNode* Node;
  orv_sClass_IOHandler* IOHandler;
  float ScanTime;     ///< Seconds.
  io_tSupCtx SupCtx;  ///< Null in a context of `io_init_swap`.
  int read_reset;     ///< Set by the owner for the input pass after the node has left the passive state.
};

/// Builds the tree of the objects that `process` and `thread` serve, and calls their Init methods: each agent, then
/// each of its racks followed by that rack's cards.
///
/// `*ctx` is set, and must be closed, whenever the IOHandler and Node objects were found; also when an Init failed.
/// Besides `IO__SUCCESS`, two results count as success: `IO__NO_RWACTION` when nothing reads or writes, and
/// `IO__IS_STOPPED` when I/O is stopped, which leaves the context empty for good. A scan time that is not positive
/// gives `IO__TIMEINVALID`. When the heap runs out, making the context gives `IO__ALLOC` (leaving `*ctx` as it was if
/// not even the record could be made), and an Init method gives `IO__ERRINIDEVICE` unless its driver answers itself.
orv_tStatus io_init(io_mProcess process, orv_tOid thread, io_tCtx* ctx, int relativ_vector, float scan_time);

/// As `io_init`, for a context that serves only `io_swap`: it holds the objects that have a Swap method, without
/// channels, and its agents get `io_eEvent_IoCommSwapInit` in place of an Init.
orv_tStatus io_init_swap(io_mProcess process, orv_tOid thread, io_tCtx* ctx, int relativ_vector, float scan_time);

// The passes allocate nothing and take no lock. Each returns the status of the first method that fails, or
// `IO__IS_STOPPED`, a success, while the Node's `EmergBreakTrue` is set or the IOHandler's `IOReadWriteFlag` is clear.

/// Calls the Read methods that are due, in the order of Init, and then evaluates the supervision objects.
orv_tStatus io_read(io_tCtx ctx);

/// Calls the Write methods that are due: cards before their rack, racks before their agent.
orv_tStatus io_write(io_tCtx ctx);

/// Calls every Swap method, in the order of Init. The two emergency-break events pass while I/O is stopped, too.
orv_tStatus io_swap(io_tCtx ctx, io_eEvent event);

/// Calls the Close methods in the order of Write, drops the links and frees the context. After a failing Close the
/// context stays.
orv_tStatus io_close(io_tCtx ctx);

namespace orv::io {

/// A list of records chained by `next`, as a range.
template <class Record>
class Chain {
 public:
  explicit Chain(Record* first) : record_(first) {}

  Chain begin() const { return *this; }
  Chain end() const { return Chain(nullptr); }
  Record& operator*() const { return *record_; }
  void operator++() { record_ = record_->next; }
  bool operator==(const Chain&) const = default;

 private:
  Record* record_;
};

inline Chain<io_sAgent> agents(const io_sCtx& ctx) { return Chain(ctx.agentlist); }
inline Chain<io_sRack> racks(const io_sAgent& agent) { return Chain(agent.racklist); }
inline Chain<io_sCard> cards(const io_sRack& rack) { return Chain(rack.cardlist); }

/// All entries of a card, the empty ones included.
inline std::span<io_sChannel> channels(const io_sCard& card) {
  return {card.chanlist, static_cast<std::size_t>(card.ChanListSize)};
}

}  // namespace orv::io
