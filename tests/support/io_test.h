// The fixture of a driver's tests.
#pragma once

#include <string>

#include "io/io.h"
#include "tests/support/node_test.h"

namespace test {

/// A channel and the signal that is connected to it.
template <class Signal, class Channel>
struct Point {
  standin::Object<Signal> signal;
  standin::Object<Channel> channel;

  /// The signal's cell, once the node is started: the raw value of a counter, the array of a block.
  auto& value() const {
    if constexpr (requires { signal->AbsValue; }) {
      return cell<orv_tInt32>(signal->RawValue);
    } else if constexpr (requires { signal->ActualValue[0]; }) {
      return cell<decltype(signal->InitialValue)>(signal->ActualValue[0]);
    } else if constexpr (requires { signal->InitialValue; }) {
      return cell<decltype(signal->InitialValue)>(signal->ActualValue);
    } else {
      return cell<orv_tBoolean>(signal->ActualValue);
    }
  }

  orv_tInt32& absolute_value() const { return cell<orv_tInt32>(signal->AbsValue); }

 private:
  template <class Value>
  static Value& cell(orv_tRtdbRef reference) {
    return *static_cast<Value*>(gdh_TranslateRtdbPointer(reference));
  }
};

using AiPoint = Point<orv_sClass_Ai, orv_sClass_ChanAi>;
using AoPoint = Point<orv_sClass_Ao, orv_sClass_ChanAo>;
using DiPoint = Point<orv_sClass_Di, orv_sClass_ChanDi>;
using DoPoint = Point<orv_sClass_Do, orv_sClass_ChanDo>;
using IiPoint = Point<orv_sClass_Ii, orv_sClass_ChanIi>;
using IoPoint = Point<orv_sClass_Io, orv_sClass_ChanIo>;
using CoPoint = Point<orv_sClass_Co, orv_sClass_ChanCo>;

/// Scales an analog channel linearly: `raw_high` on the device is `actual_high` in the plant, and likewise below 0.
template <class Channel>
void scale(Channel& channel, float raw_high, float actual_high) {
  channel.RawValRangeHigh = channel.ChannelSigValRangeHigh = channel.SensorSigValRangeHigh = raw_high;
  channel.RawValRangeLow = channel.ChannelSigValRangeLow = channel.SensorSigValRangeLow = -raw_high;
  channel.ActValRangeHigh = actual_high;
  channel.ActValRangeLow = -actual_high;
  if constexpr (requires { channel.SensorPolyType; }) channel.SensorPolyType = 1;
}

/// Runs the I/O of one PLC thread, in the test's own thread:
///
///     define_my_classes(plant.classes);
///     add_rack("Node-Rack");
///     auto card = add_unit<orv_sClass_MyCard>("Node-Rack-Card");
///     auto level = add_point<AiPoint>("Node-Rack-Card-Level", orv_eDataRepEnum_Int16);
///     auto pump = add_point<DoPoint>("Node-Rack-Card-Pump", orv_eDataRepEnum_Bit8, 0);
///     ASSERT_EQ(init_io(), IO__SUCCESS);
///
///     pump.value() = 1;
///     ASSERT_EQ(scan(), IO__SUCCESS);
///     EXPECT_EQ(level.value(), 42);
///
/// A context that is still open is closed after the test's body and before the fixture's members go, so a fake that
/// Close needs must be a member.
class IoTest : public NodeTest {
 protected:
  static constexpr float kScanTime = 0.1F;

  /// A rack class without a driver.
  struct PlainRack {
    orv_tString80 Description;
  };

  IoTest();
  void TearDown() override;

  /// Adds an agent, rack or card that this thread serves.
  template <class Body>
  standin::Object<Body> add_unit(std::string_view name, standin::ObjectOptions options = {}) {
    const auto unit = plant.add<Body>(name, options);
    assign_to_thread(*unit);
    return unit;
  }

  /// Adds a rack for cards that need none.
  void add_rack(std::string_view name) { plant.add<PlainRack>(name); }

  /// Adds a channel object with a signal of its own. An analog one is scaled one to one.
  template <class Kind>
  Kind add_point(std::string_view name, orv_eDataRepEnum representation = orv_eDataRepEnum_Int16,
                 orv_tUInt16 number = 0) {
    return connect_point<Kind>(add_like(Kind{}.channel, name), representation, number);
  }

  /// The same for a channel that exists, such as `card.part(card->Channels[3])`.
  template <class Kind>
  Kind connect_point(decltype(Kind::channel) channel, orv_eDataRepEnum representation = orv_eDataRepEnum_Int16,
                     orv_tUInt16 number = 0) {
    constexpr float kWideRange = 1 << 24;
    if constexpr (requires { channel->Representation; }) channel->Representation = representation;
    if constexpr (requires { channel->Number; }) channel->Number = number;
    if constexpr (requires { channel->ActValRangeHigh; }) scale(*channel, kWideRange, kWideRange);

    const Kind point{add_like(Kind{}.signal, "Signal" + std::to_string(signals_++)), channel};
    plant.connect(point.signal, point.channel);
    return point;
  }

  /// Starts the node, unless that is done, and builds a new `ctx`.
  orv_tStatus init_io(float scan_time = kScanTime, io_mProcess process = io_mProcess_Plc);
  orv_tStatus init_swap_io();

  orv_tStatus read_inputs() { return io_read(ctx); }
  orv_tStatus write_outputs() { return io_write(ctx); }
  orv_tStatus swap_io(io_eEvent event = io_eEvent_EmergencyBreak) { return io_swap(ctx, event); }

  /// Input and output pass, `count` times over; stops at the first failure.
  orv_tStatus scan(int count = 1);

  /// The result of `io_close`. The context is gone afterwards, even if a Close method has failed.
  orv_tStatus close_io();

  /// Calls a card's Write method by itself, as `io_write` will not during an emergency break.
  orv_tStatus write_card(orv_tOid card);

  /// Raises the emergency break with fixed output values.
  void fix_outputs();

  bool emergency_break() const { return plant.node()->EmergBreakTrue != 0; }

  // The framework's records of an object. They throw if the context has none.
  io_sAgent& agent_record(orv_tOid oid) const;
  io_sRack& rack_record(orv_tOid oid) const;
  io_sCard& card_record(orv_tOid oid) const;

  orv_tOid thread = {1, standin::Description::kDefaultNode};  ///< Only ever compared, so it needs no object.
  io_tCtx ctx = nullptr;

 private:
  template <class Body>
  standin::Object<Body> add_like(const standin::Object<Body>&, std::string_view name) {
    return plant.add<Body>(name);
  }

  void assign_to_thread(auto& body) const {
    if constexpr (requires { body.Super; }) assign_to_thread(body.Super);
    if constexpr (requires { body.Process; }) body.Process = io_mProcess_Plc;
    if constexpr (requires { body.ThreadObject; }) body.ThreadObject = thread;
  }

  void prepare_init();

  int signals_ = 0;
};

}  // namespace test
