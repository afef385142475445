// What the tank's own Modbus device offers.
#pragma once

namespace tank::device {

inline constexpr int kUnit = 1;

inline constexpr int kLevelRegister = 0;  ///< An input register.
inline constexpr int kFullLevel = 10000;  ///< What it reads when the tank is full.

inline constexpr int kPumpCoil = 0;

}  // namespace tank::device
