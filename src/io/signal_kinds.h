// The fifteen kinds of signal: their classes, their areas, and the channels that they connect to.
#pragma once

#include <array>
#include <optional>

#include "classes/areas.h"
#include "classes/channels.h"
#include "classes/signals.h"

namespace orv::io {

/// Unused places hold 0.
using ChannelClasses = std::array<orv_tCid, 2>;

/// A signal class, and the offsets of the attributes that it has.
struct SignalClass {
  orv_tCid cid = 0;
  ChannelClasses channels{};
  // The offset of the `ValueIndex` attribute in the body, not an index itself; `SignalPlacer`
  // writes the index there.
  std::size_t value_index = 0;
  // Empty for a class without `SigChanCon`: its signals skip the channel step, and one whose body
  // is remote is passed over.
  std::optional<std::size_t> connection;
  std::optional<std::size_t> value;  ///< Of a block it depends on the subclass.
  std::optional<std::size_t> absolute_value;
  std::optional<std::size_t> initial_value;
};

// Works out the layout from the members that `Body` has. A member tested by `requires` may be
// absent, which leaves its optional empty; `ValueIndex` is taken untested, so a body without it
// doesn't compile.
template <class Body>
constexpr SignalClass signal_class(orv_tCid cid, ChannelClasses channels = {}) {
  SignalClass made{.cid = cid, .channels = channels, .value_index = offsetof(Body, ValueIndex)};
  if constexpr (requires { &Body::SigChanCon; }) made.connection = offsetof(Body, SigChanCon);
  if constexpr (requires { &Body::InitialValue; }) made.initial_value = offsetof(Body, InitialValue);
  if constexpr (requires { &Body::ActualValue; }) made.value = offsetof(Body, ActualValue);
  // This has to follow the test for `ActualValue`: in a class with `AbsValue` the cell pointer is
  // `RawValue`, and it replaces an offset set above.
  if constexpr (requires { &Body::AbsValue; }) {
    made.value = offsetof(Body, RawValue);
    made.absolute_value = offsetof(Body, AbsValue);
  }
  return made;
}

struct SignalKind {
  const char* name;
  SignalClass signals;
  Area values;
  // Empty if no pointers to initial values are to be stored, as for Co.
  std::optional<Area> initial_values;

  // `run()` clears only the channels of `signals` before it connects, so the channel classes named
  // here must be among those too, as `ChanDo` is for Po.
  std::optional<SignalClass> more_signals;  ///< They share the areas, behind the first class.
  // Indexed like `values` and with its element size, so one offset serves both areas.
  std::optional<Area> absolute_values;
  // Its presence is what makes `SignalPlacer` treat the kind as blocks.
  std::optional<Area> initial_sizes;             ///< Blocks only.
  std::optional<orv_eDChanTypeEnum> chand_type;  ///< Which `ChanD` channels are this kind's.
  orv_tUInt32 reserved_elements = 0;
};

inline constexpr SignalKind kDiKind = {
    .name = "Di",
    .signals = signal_class<orv_sClass_Di>(orv_eClass_Di, {orv_eClass_ChanDi, orv_eClass_ChanD}),
    .values = Area::kDi,
    .initial_values = Area::kDiInit,
    .chand_type = orv_eDChanTypeEnum_Di,
};

// After three Do signals with the indices 0 to 2 the first Po signal gets 3. A Po signal may name
// a `ChanDo` but not a `ChanD`.
inline constexpr SignalKind kDoKind = {
    .name = "Do",
    .signals = signal_class<orv_sClass_Do>(orv_eClass_Do, {orv_eClass_ChanDo, orv_eClass_ChanD}),
    .values = Area::kDo,
    .initial_values = Area::kDoInit,
    .more_signals = signal_class<orv_sClass_Po>(orv_eClass_Po, {orv_eClass_ChanDo}),
    .chand_type = orv_eDChanTypeEnum_Do,
};

inline constexpr SignalKind kCoKind = {
    .name = "Co",
    .signals = signal_class<orv_sClass_Co>(orv_eClass_Co, {orv_eClass_ChanCo}),
    .values = Area::kCo,
    .absolute_values = Area::kCa,
};

// With one element reserved, the first ATv signal gets index 1.
inline constexpr SignalKind kATvKind = {
    .name = "ATv",
    .signals = signal_class<orv_sClass_ATv>(orv_eClass_ATv),
    .values = Area::kATv,
    .initial_values = Area::kATvInit,
    .reserved_elements = 1,  // The system time.
};

// The `ValueIndex` of a block is a byte offset into `kBi`, where the kinds above store an element
// number.
inline constexpr SignalKind kBiKind = {
    .name = "Bi",
    .signals = signal_class<orv_sClass_Bi>(orv_eClass_Bi, {orv_eClass_ChanBi}),
    .values = Area::kBi,
    .initial_values = Area::kBiInit,
    .initial_sizes = Area::kBiInitSize,
};

inline constexpr SignalKind kBoKind = {
    .name = "Bo",
    .signals = signal_class<orv_sClass_Bo>(orv_eClass_Bo, {orv_eClass_ChanBo}),
    .values = Area::kBo,
    .initial_values = Area::kBoInit,
    .initial_sizes = Area::kBoInitSize,
};

inline constexpr SignalKind kAiKind = {
    "Ai", signal_class<orv_sClass_Ai>(orv_eClass_Ai, {orv_eClass_ChanAi, orv_eClass_ChanAit}), Area::kAi,
    Area::kAiInit};
inline constexpr SignalKind kAoKind = {"Ao", signal_class<orv_sClass_Ao>(orv_eClass_Ao, {orv_eClass_ChanAo}), Area::kAo,
                                       Area::kAoInit};
inline constexpr SignalKind kIiKind = {"Ii", signal_class<orv_sClass_Ii>(orv_eClass_Ii, {orv_eClass_ChanIi}), Area::kIi,
                                       Area::kIiInit};
inline constexpr SignalKind kIoKind = {"Io", signal_class<orv_sClass_Io>(orv_eClass_Io, {orv_eClass_ChanIo}), Area::kIo,
                                       Area::kIoInit};

inline constexpr SignalKind kAvKind = {"Av", signal_class<orv_sClass_Av>(orv_eClass_Av), Area::kAv, Area::kAvInit};
inline constexpr SignalKind kDvKind = {"Dv", signal_class<orv_sClass_Dv>(orv_eClass_Dv), Area::kDv, Area::kDvInit};
inline constexpr SignalKind kIvKind = {"Iv", signal_class<orv_sClass_Iv>(orv_eClass_Iv), Area::kIv, Area::kIvInit};
inline constexpr SignalKind kSvKind = {"Sv", signal_class<orv_sClass_Sv>(orv_eClass_Sv), Area::kSv, Area::kSvInit};
inline constexpr SignalKind kDTvKind = {"DTv", signal_class<orv_sClass_DTv>(orv_eClass_DTv), Area::kDTv,
                                        Area::kDTvInit};

}  // namespace orv::io
