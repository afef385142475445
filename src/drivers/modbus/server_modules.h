// The modules of a server: their places in the server's two areas, and the conversion between those and their signals.
#pragma once

#include "drivers/modbus/classes.h"
#include "drivers/modbus/serving.h"
#include "io/driver.h"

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

// Convert between a card's signals and its parts, under the service's mutex. A card that is no module is left alone.
void read_module(io_tCtx ctx, const io_sRack& rack, const io_sCard& card, const Service& service);
void write_module(io_tCtx ctx, const io_sCard& card, const Service& service);

/// The methods of a card with the body `Module`, under a rack with the body `Server` that keeps its `service` in a
/// `ServerLocal`.
template <class Module, class Server, class ServerLocal>
class ModuleMethods {
 public:
  static orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
    io::body_of<Module>(*cp).Status = orv_eModbusModule_StatusEnum_StatusUnknown;
    return IO__SUCCESS;
  }

  static orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
    if (const Service* service = running_service(*rp)) read_module(ctx, *rp, *cp, *service);
    return IO__SUCCESS;
  }

  static orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
    if (const Service* service = running_service(*rp)) write_module(ctx, *cp, *service);
    return IO__SUCCESS;
  }

 private:
  static const Service* running_service(const io_sRack& rack) {
    const auto* local = rack.Local.get<ServerLocal>();
    if (local == nullptr) return nullptr;

    auto& server = io::body_of<Server>(rack);
    const bool is_running = shared(server.DisableServer) == orv_eYesNoEnum_No && shared(server.Status) == MB__NORMAL;
    return is_running ? &local->service : nullptr;
  }
};

}  // namespace orv::modbus
