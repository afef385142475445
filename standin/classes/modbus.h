// The definitions of the Modbus classes.
#pragma once

#include "drivers/modbus/classes.h"
#include "standin/class_definition.h"

namespace standin {

/// So that an object works as described, a request starts as `Continous`, a TCP slave with a `ResponseTime` of 100 ms,
/// and a serial line as 9600 baud 8N1 with times that suit that. Everything else starts as zero.
void define_modbus_classes(Classes& classes);

}  // namespace standin
