// The bodies of the signals: the values that a PLC program reads and writes.
//
// A signal's value lies in the area of its kind (classes/areas.h), at `ValueIndex`, and `ActualValue` refers to it.
// `InitialValue` is where it starts from, and where it is saved before a restart. The kinds that belong to a channel
// all begin with `Description` and `SigChanCon`, the reference to that channel.
#pragma once

#include "classes/system.h"

/// A `SigChanCon` in this volume names no channel. Its object index is the class of an I/O object, and its offset that
/// of the channel in the object that the enclosing component's `IoConnect` names.
inline constexpr orv_tVid orv_cIoConnectVolume = 0xFEFEFEF9;

struct orv_sClass_Ai {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tFloat32 InitialValue;
  orv_tFloat32 SigValue;  ///< In the channel's unit, such as mA.
  orv_tUInt16 RawValue;
  orv_tUInt16 FilterType;           ///< 1: a first-order filter.
  orv_tFloat32 FilterAttribute[4];  ///< [0]: the filter's time constant, in seconds.
};

struct orv_sClass_Ao {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tFloat32 InitialValue;
  orv_tFloat32 SigValue;  ///< In the channel's unit, such as mA.
  orv_tUInt16 RawValue;
};

struct orv_sClass_Di {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tBoolean InitialValue;
  orv_tUInt16 FilterType;           ///< 1: an on and an off delay.
  orv_tFloat32 FilterAttribute[4];  ///< [0], [1]: the two delays, in seconds.
};

struct orv_sClass_Do {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tBoolean InitialValue;
};

/// A digital output that turns an edge of its value into a pulse. It shares the area of the Do signals.
struct orv_sClass_Po {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tFloat32 PulseLength;       ///< In seconds.
  orv_tBoolean PosFlank;          ///< A rising edge starts the pulse, not a falling one.
  orv_tBoolean PosPulse;          ///< The pulse is a 1 on an idle 0, not the reverse.
  orv_tBoolean ResetActualValue;  ///< The value is put back when it has started a pulse.
};

struct orv_sClass_Ii {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tInt32 InitialValue;
};

struct orv_sClass_Io {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  orv_tInt32 InitialValue;
};

/// A counter: the hardware's count, and the total that goes on when that wraps.
struct orv_sClass_Co {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tRtdbRef RawValue;
  orv_tRtdbRef AbsValue;
  orv_tUInt32 ValueIndex;
};

/// The base class of the input blocks: arrays of values that travel as one range of bytes.
struct orv_sClass_Bi {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tUInt32 ValueIndex;  ///< A byte offset.
  orv_tUInt32 Size;        ///< Of all elements together.
};

/// The base class of the output blocks.
struct orv_sClass_Bo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tUInt32 ValueIndex;  ///< A byte offset.
  orv_tUInt32 Size;        ///< Of all elements together.
};

namespace orv {

/// The body of a subclass of Bi or Bo.
template <class Base, class Value, std::size_t kElements>
struct BlockSignal {
  Base Super;
  orv_tRtdbRef ActualValue[kElements];
  Value InitialValue[kElements];
};

/// The body of a signal that belongs to no channel.
template <class Value>
struct ValueSignal {
  orv_tString80 Description;
  orv_tRtdbRef ActualValue;
  orv_tUInt32 ValueIndex;
  Value InitialValue;
};

}  // namespace orv

using orv_sClass_Av = orv::ValueSignal<orv_tFloat32>;
using orv_sClass_Dv = orv::ValueSignal<orv_tBoolean>;
using orv_sClass_Iv = orv::ValueSignal<orv_tInt32>;
using orv_sClass_ATv = orv::ValueSignal<orv_tTime>;
using orv_sClass_DTv = orv::ValueSignal<orv_tDeltaTime>;
using orv_sClass_Sv = orv::ValueSignal<orv_tString80>;
