// A node full of analog inputs on bus cards, and the driver that reads them from one area of bytes.
// Defines the project's method table, so a benchmark includes it once.
#pragma once

#include <string>
#include <vector>

#include "base/codes.h"
#include "bench/io_units.h"
#include "io/bus_area.h"
#include "io/methods.h"
#include "standin/description.h"

namespace bench {

inline constexpr int kChannelsOnCard = 100;

/// The big-endian Int16 inputs of all cards, one behind the other.
inline std::vector<std::uint8_t> input_area;
inline orv::io::BusLayout layout;

inline orv_tStatus init_card(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  layout.add(*cp, orv_eByteOrderingEnum_BigEndian);
  return IO__SUCCESS;
}

inline orv_tStatus read_card(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  io_bus_card_read(ctx, rp, cp, input_area.data(), nullptr, orv_eByteOrderingEnum_BigEndian,
                   orv_eFloatRepEnum_FloatIntel);
  return IO__SUCCESS;
}

inline constexpr orv_sMethodBinding kCardMethods[] = {{"IoCardInit", init_card}, {"IoCardRead", read_card}, {}};

/// Adds `count` Ai signals, each connected to a linear channel of its own.
inline void add_bus_inputs(standin::Description& plant, int count) {
  struct Body {
    io_mProcess Process;
    orv_tOid ThreadObject;
  };
  constexpr orv_tCid kRack = 0xfaf00010;
  const std::vector<standin::Attribute> attributes = {ORV_MASK(Process), ORV_MEMBER(ThreadObject)};
  plant.classes.define<Body>("BusCard", 0xfaf00008).with(attributes).driven_by(kCardMethods);
  plant.classes.define<Body>("BusRack", kRack).with(attributes).flagged(orv_mClassDef_IORack);
  *plant.add<Body>("Node-Rack", {.cid = kRack}) = {io_mProcess_Plc, kIoThread};

  for (int i = 0; i < count; ++i) {
    const std::string group = "Group" + std::to_string(i / kChannelsOnCard);
    const std::string name = group + "-Input" + std::to_string(i % kChannelsOnCard);
    if (i % kChannelsOnCard == 0) {
      *plant.add<Body>("Node-Rack-" + group) = {io_mProcess_Plc, kIoThread};
      plant.add<orv_sPlantHier>(group);
    }

    const auto channel = plant.add<orv_sClass_ChanAi>("Node-Rack-" + name);
    channel->Representation = orv_eDataRepEnum_Int16;
    channel->SensorPolyType = 1;
    channel->RawValRangeHigh = 32767;
    channel->ChannelSigValRangeHigh = channel->SensorSigValRangeHigh = 10;
    channel->ActValRangeHigh = 100;
    plant.connect(plant.add<orv_sClass_Ai>(name), channel);

    input_area.push_back(i >> 8);
    input_area.push_back(i);
  }
}

}  // namespace bench

constinit const orv_sClassBinding orv_gUser_IoUserClassMethods[] = {{"BusCard", bench::kCardMethods}, {}};
