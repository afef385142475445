// Class definitions as the database holds them: as objects of class volumes.
#pragma once

#include "standin/description.h"

namespace standin {

/// One volume for each that the identities of `classes` name. The first also holds the base types.
std::deque<Volume> class_volumes(const Classes& classes);

}  // namespace standin
