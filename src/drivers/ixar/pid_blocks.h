// The three blocks in a PID card's word map, and what they hold of a PidX object.
#pragma once

#include <array>

#include "drivers/ixar/classes.h"

namespace orv::ixar {

/// The dynamic values, for the card.
struct card_dyn {
  float SetVal;
  float BiasD;
  float ForcVal;
  orv_tInt16 Force;
  orv_tInt16 IntOff;
};

/// The parameters, for the card. A pair of coefficients is a slope and an intercept.
struct card_par {
  float inc3pGain;
  float MinTim;
  float MaxTim;
  float MaxInteg;
  float AVcoeff[2];  ///< Raw to process value.
  float BVcoeff[2];  ///< Raw to bias.
  float OVcoeff[2];  ///< Output value to raw.
  orv_tInt16 PidAlg;
  orv_tInt16 Inverse;
  float PidGain;
  float IntTime;
  float DerTime;
  float DerGain;
  float BiasGain;
  float MinOut;
  float MaxOut;
  float EndHys;
  float PVcoeff[2];  ///< Raw to position.
  float ErrSta;
  float ErrSto;
  float pos3pGain;
  float ProcFiltTime;
  float BiasFiltTime;
  float PosFiltTime;
};

/// The status, from the card.
struct card_stat {
  float PosVal;
  float Acc;
  float ProcVal;
  float OutVal;
  float ControlDiff;
  orv_tInt16 EndMax;
  orv_tInt16 EndMin;
  float Bias;
  float ScanTime;
};

/// A block as the card has it: the upper half of each float first.
template <class Block>
using Words = std::array<orv_tUInt16, sizeof(Block) / sizeof(orv_tUInt16)>;

// The index of each block's first word, and of the word behind the last block.
inline constexpr int dyn_ind = 2;
inline constexpr int par_ind = 10;
inline constexpr int stat_ind = 64;
inline constexpr int ran_ind = 80;
static_assert(dyn_ind + Words<card_dyn>().size() == par_ind);
static_assert(par_ind + Words<card_par>().size() == stat_ind);
static_assert(stat_ind + Words<card_stat>().size() == ran_ind);

/// The dynamic values that were last taken for the card.
class DynamicValues {
 public:
  bool differ_from(const orv_sClass_PidX& loop) const;
  Words<card_dyn> take(const orv_sClass_PidX& loop);

 private:
  card_dyn Dyn{};
};

struct card_range {
  float Max;
  float Min;
  float RawMax;
  float RawMin;
};

/// The parameters that were last taken for the card.
class Parameters {
 public:
  /// Not every parameter counts here: some only travel when another has changed.
  bool differ_from(const orv_sClass_PidX& loop) const;

  /// An empty range keeps its coefficients as they were.
  Words<card_par> take(const orv_sClass_PidX& loop);

 private:
  void take_settings(const orv_sClass_PidX& loop);
  void take_ranges(const orv_sClass_PidX& loop);

  card_par Par{};
  card_range ProcRange{};
  card_range BiasRange{};
  card_range AoRange{};
  card_range PosRange{};
};

void store_status(const Words<card_stat>& words, orv_sClass_PidX& loop);

}  // namespace orv::ixar
