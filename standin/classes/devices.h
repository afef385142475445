// The class definitions of the small boards and Linux devices.
#pragma once

#include "drivers/devices/classes.h"
#include "standin/class_definition.h"

namespace standin {

/// With `BaseIORack`, a rack for the cards that lie in any rack. A one-wire or USB-IO card starts with the
/// `MaxNoOfChannels` that its hardware has; all else starts as zero.
void define_devices_classes(Classes& classes);

}  // namespace standin
