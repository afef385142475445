// The I/O objects of a benchmark that calls the I/O passes itself.
#pragma once

#include "io/io.h"
#include "standin/node.h"

namespace bench {

/// Only ever compared, so it needs no object.
inline constexpr orv_tOid kIoThread{1, standin::Description::kDefaultNode};

/// Adds an agent, rack or card that `start_io` serves.
template <class Body>
standin::Object<Body> add_unit(standin::Description& plant, std::string_view name) {
  const auto unit = plant.add<Body>(name);
  unit->Process = io_mProcess_Plc;
  unit->ThreadObject = kIoThread;
  return unit;
}

/// Starts the signals of the loaded node, and builds the context of those objects.
inline io_tCtx start_io() {
  standin::start_signals();
  io_tCtx ctx = nullptr;
  standin::check(io_init(io_mProcess_Plc, kIoThread, &ctx, 0, 0.1F), "io_init");
  return ctx;
}

}  // namespace bench
