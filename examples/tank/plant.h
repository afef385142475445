// The node that the tank's program runs on.
#pragma once

#include "standin/description.h"

namespace tank {

/// The name of its PlcProcess object.
inline constexpr char kProcess[] = "Plc";

void describe(standin::Description& plant);

}  // namespace tank
