// The definitions of the PROFIBUS classes.
#pragma once

#include "drivers/profibus/classes.h"
#include "standin/class_definition.h"

namespace standin {

/// So that an object works as described, a master starts with `BusNumber` 1, and a slave with a `ConfigDataLen` of 2:
/// an empty configuration block. Everything else starts as zero.
void define_profibus_classes(Classes& classes);

}  // namespace standin
