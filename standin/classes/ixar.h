// The definitions of the Ixar classes.
#pragma once

#include "drivers/ixar/classes.h"
#include "standin/class_definition.h"

namespace standin {

/// So that an object works as described, a card starts with error limits of 15 and 50, with all its channels, and
/// converting all its inputs; a counter starts with 16 bits and an absolute value. Everything else starts as zero.
void define_ixar_classes(Classes& classes);

}  // namespace standin
