// The modules of a server: their places in the server's two areas, and the conversion between those and their signals.
#pragma once

#include "drivers/enumerations.h"
#include "drivers/modbus/serving.h"
#include "io/io.h"

namespace orv::modbus {

// `mb_init_channels` lays out the rack's modules one after the other in `inputs` and `outputs`, and gives each card a
// copy of its module's record. Nothing if they do not fit. A channel's offset counts from its module's part.

namespace tcp {

/// Every card is a module, and its channels lie as on any bus.
std::optional<std::vector<io_sServerModuleLocal>> mb_init_channels(const io_sRack& rack, ByteSpan inputs,
                                                                   ByteSpan outputs);

}  // namespace tcp

namespace rtu {

/// Any other channel between two digital ones ends their word. `ChanD`, block and blob channels are left out.
std::optional<std::vector<io_sServerModuleLocal>> mb_init_channels(const io_sRack& rack, ByteSpan inputs,
                                                                   ByteSpan outputs);

}  // namespace rtu

/// Whether the modules of a server with this body convert.
template <class Server>
bool is_serving(Server& server) {
  return shared(server.DisableServer) == orv_eYesNoEnum_No && shared(server.Status) == MB__NORMAL;
}

// Convert between a card's signals and its parts, under the service's mutex. A card that is no module is left alone.
void read_module(io_tCtx ctx, const io_sRack& rack, const io_sCard& card, const Service& service);
void write_module(io_tCtx ctx, const io_sCard& card, const Service& service);

}  // namespace orv::modbus
