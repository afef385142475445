// The class definitions of a node that has PROFINET objects.
#pragma once

#include "drivers/profinet/classes.h"
#include "standin/class_definition.h"

namespace standin {

void define_profinet_classes(Classes& classes);

}  // namespace standin
