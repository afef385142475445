// The node that the tank's program runs on.
#pragma once

#include "standin/description.h"

namespace tank {

/// The name of its PlcProcess object.
inline constexpr char kProcess[] = "Plc";

// The PLC's own Modbus server. A client reads the level, the pump, the set-point and whether the level is known (1) or
// may be old (0) as one block of holding registers from address 0, and writes a new set-point to the address that the
// set-point has in that block.
inline constexpr int kPanelUnit = 1;
inline constexpr int kPanelRegisters = 4;
inline constexpr int kSetPointRegister = 2;

struct Ports {
  std::uint16_t device;  ///< Where the tank listens.
  std::uint16_t panel;   ///< Where the PLC does.
};

void describe(standin::Description& plant, Ports ports);

}  // namespace tank
