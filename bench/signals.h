// The large node that several benchmarks measure.
#pragma once

#include <string>

#include "standin/description.h"

namespace bench {

/// The three-segment name of signal `index`. A hundred signals share a parent.
inline std::string signal_name(int index) {
  return "Site-Unit" + std::to_string(index / 100) + "-Signal" + std::to_string(index % 100);
}

template <class Signal>
void add_signals(standin::Description& plant, int count) {
  plant.add<orv_sPlantHier>("Site");
  for (int i = 0; i < count; ++i) {
    const std::string name = signal_name(i);
    if (i % 100 == 0) plant.add<orv_sPlantHier>(name.substr(0, name.rfind('-')));
    plant.add<Signal>(name);
  }
}

}  // namespace bench
