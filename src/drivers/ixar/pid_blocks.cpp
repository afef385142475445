#include "drivers/ixar/pid_blocks.h"

#include <bit>

#include "drivers/ixar/card.h"
#include "io/numbers.h"

namespace orv::ixar {
namespace {

void swap_word(float* out, const float* in) {
  *out = std::bit_cast<float>(std::rotl(std::bit_cast<orv_tUInt32>(*in), 16));
}

/// From the node's word order to the card's, or back. A block is all floats, but for one pair of shorts.
template <class To, class From>
To with_floats_swapped(const From& block, std::size_t offset_of_shorts) {
  auto floats = std::bit_cast<std::array<float, sizeof block / sizeof(float)>>(block);
  for (std::size_t i = 0; i < floats.size(); ++i) {
    if (i * sizeof(float) != offset_of_shorts) swap_word(&floats[i], &floats[i]);
  }
  return std::bit_cast<To>(floats);
}

orv_tInt16 as_short(double value) { return io::saturated<orv_tInt16>(value); }

card_range range_of(float max, float min, orv_tInt32 raw_max, orv_tInt32 raw_min) {
  return {max, min, static_cast<float>(raw_max), static_cast<float>(raw_min)};
}

void set_raw_to_value(float (&coefficients)[2], const card_range& range) {
  const float raw_width = range.RawMax - range.RawMin;
  if (io::is_empty_range(raw_width)) return;

  coefficients[0] = (range.Max - range.Min) / raw_width;
  coefficients[1] = range.Min - coefficients[0] * range.RawMin;
}

void set_value_to_raw(float (&coefficients)[2], const card_range& range) {
  set_raw_to_value(coefficients, {.Max = range.RawMax, .Min = range.RawMin, .RawMax = range.Max, .RawMin = range.Min});
}

}  // namespace

bool DynamicValues::differ_from(const orv_sClass_PidX& loop) const {
  return has_changed(loop.SetVal, Dyn.SetVal) || has_changed(loop.Bias, Dyn.BiasD) ||
         has_changed(loop.ForcVal, Dyn.ForcVal) || as_short(loop.Force) != Dyn.Force ||
         as_short(loop.IntOff) != Dyn.IntOff;
}

Words<card_dyn> DynamicValues::take(const orv_sClass_PidX& loop) {
  Dyn = {.SetVal = loop.SetVal,
         .BiasD = loop.Bias,
         .ForcVal = loop.ForcVal,
         .Force = as_short(loop.Force),
         .IntOff = as_short(loop.IntOff)};
  return with_floats_swapped<Words<card_dyn>>(Dyn, offsetof(card_dyn, Force));
}

bool Parameters::differ_from(const orv_sClass_PidX& loop) const {
  const struct {
    float now;
    float taken;
  } watched[] = {
      {loop.PidGain, Par.PidGain},   {loop.IntTime, Par.IntTime},     {loop.DerTime, Par.DerTime},
      {loop.DerGain, Par.DerGain},   {loop.BiasGain, Par.BiasGain},   {loop.MinOut, Par.MinOut},
      {loop.MaxOut, Par.MaxOut},     {loop.EndHys, Par.EndHys},       {loop.ProcFiltTime, Par.ProcFiltTime},
      {loop.ProcMax, ProcRange.Max}, {loop.ProcMin, ProcRange.Min},   {loop.AoMax, AoRange.Max},
      {loop.AoMin, AoRange.Min},     {loop.Inc3pGain, Par.inc3pGain}, {loop.MinTim, Par.MinTim},
      {loop.MaxTim, Par.MaxTim},     {loop.MaxInteg, Par.MaxInteg},
  };
  for (const auto& parameter : watched) {
    if (has_changed(parameter.now, parameter.taken)) return true;
  }
  return as_short(loop.PidAlg) != Par.PidAlg || as_short(loop.Inverse) != Par.Inverse;
}

Words<card_par> Parameters::take(const orv_sClass_PidX& loop) {
  take_settings(loop);
  take_ranges(loop);
  return with_floats_swapped<Words<card_par>>(Par, offsetof(card_par, PidAlg));
}

void Parameters::take_settings(const orv_sClass_PidX& loop) {
  Par.inc3pGain = loop.Inc3pGain;
  Par.MinTim = loop.MinTim;
  Par.MaxTim = loop.MaxTim;
  Par.MaxInteg = loop.MaxInteg;
  Par.PidAlg = as_short(loop.PidAlg);
  Par.Inverse = as_short(loop.Inverse);
  Par.PidGain = loop.PidGain;
  Par.IntTime = loop.IntTime;
  Par.DerTime = loop.DerTime;
  Par.DerGain = loop.DerGain;
  Par.BiasGain = loop.BiasGain;
  Par.MinOut = loop.MinOut;
  Par.MaxOut = loop.MaxOut;
  Par.EndHys = loop.EndHys;
  Par.ErrSta = loop.ErrSta;
  Par.ErrSto = loop.ErrSto;
  Par.pos3pGain = loop.Pos3pGain;
  Par.ProcFiltTime = loop.ProcFiltTime;
  Par.BiasFiltTime = loop.BiasFiltTime;
  Par.PosFiltTime = loop.PosFiltTime;
}

void Parameters::take_ranges(const orv_sClass_PidX& loop) {
  ProcRange = range_of(loop.ProcMax, loop.ProcMin, loop.ProcRawMax, loop.ProcRawMin);
  BiasRange = range_of(loop.BiasMax, loop.BiasMin, loop.BiasRawMax, loop.BiasRawMin);
  AoRange = range_of(loop.AoMax, loop.AoMin, loop.AoRawMax, loop.AoRawMin);
  PosRange = range_of(loop.PosMax, loop.PosMin, loop.PosRawMax, loop.PosRawMin);

  set_raw_to_value(Par.AVcoeff, ProcRange);
  set_raw_to_value(Par.BVcoeff, BiasRange);
  set_value_to_raw(Par.OVcoeff, AoRange);
  set_raw_to_value(Par.PVcoeff, PosRange);
}

void store_status(const Words<card_stat>& words, orv_sClass_PidX& loop) {
  const auto status = with_floats_swapped<card_stat>(words, offsetof(card_stat, EndMax));
  loop.ProcVal = status.ProcVal;
  loop.PosVal = status.PosVal;
  loop.OutVal = status.OutVal;
  loop.ControlDiff = status.ControlDiff;
  loop.EndMin = status.EndMin;
  loop.EndMax = status.EndMax;
  if (has_changed(loop.BiasGain, 0)) loop.Bias = status.Bias;
}

}  // namespace orv::ixar
