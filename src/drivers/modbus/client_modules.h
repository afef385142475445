// The modules of a slave, over TCP and RTU alike: their requests, and their places in the slave's two areas.
#pragma once

#include <vector>

#include "classes/channels.h"
#include "drivers/modbus/requests.h"
#include "io/io.h"

namespace orv::modbus {

/// In the `Local` of each card that its rack has laid out.
struct io_sCardLocal {
  /// One request, or a read and a write request. The first paces the card's Read and the last its Write.
  std::vector<io_sCardLocalMsg> msg;
};

/// The requests of a card; none if it is no module of its rack.
std::span<io_sCardLocalMsg> requests_of(const io_sCard& card);

struct SlaveAreas {
  ByteSpan inputs;
  ByteSpan outputs;
};

/// Lays out the modules of a TCP slave one after the other. Gives what they use of `areas`, or nothing if they do not
/// fit.
std::optional<SlaveAreas> lay_out_tcp_modules(const io_sRack& rack, SlaveAreas areas, orv_eByteOrderingEnum byte_order);

/// The same for an RTU slave, which is big-endian.
std::optional<SlaveAreas> lay_out_rtu_modules(const io_sRack& rack, SlaveAreas areas);

/// The agent's racks whose root class is `slave_class`.
std::vector<io_sRack*> slaves_of(const io_sAgent& agent, orv_tCid slave_class);

/// The Init method of `Modbus_Module` and `Modbus_RTU_Module`.
orv_tStatus init_module(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp);

/// The Init method of `Modbus_ModuleReadWrite`.
orv_tStatus init_read_write_module(io_tCtx ctx, io_sAgent* ap, io_sRack* rp, io_sCard* cp);

}  // namespace orv::modbus
