/*
 * Opens an I/O context on the test's plant, runs input and output passes over it and closes it.
 * Each init first starts the node if there is none and closes a context still open, so the fixture
 * holds one at a time, and TearDown closes the last. Single records are found by walking the open
 * context from agents through racks to cards.
 */
#include "tests/support/io_test.h"

#include <stdexcept>

namespace test {
namespace {

using orv::io::agents;
using orv::io::cards;
using orv::io::racks;

constexpr orv_tCid kPlainRack = 0xfafe0008;

/// The records from an agent down to one object.
struct Path {
  io_sAgent* agent = nullptr;
  io_sRack* rack = nullptr;
  io_sCard* card = nullptr;
};

// Fills the path only down to the object: a rack's oid gives its agent and rack, while card stays
// null. Type and oid must both match.
Path path_to(const io_sCtx& ctx, orv_tOid oid, io_eType type) {
  for (io_sAgent& agent : agents(ctx)) {
    if (type == io_eType_Agent && agent.Objid == oid) return {&agent};
    for (io_sRack& rack : racks(agent)) {
      if (type == io_eType_Rack && rack.Objid == oid) return {&agent, &rack};
      for (io_sCard& card : cards(rack)) {
        if (type == io_eType_Card && card.Objid == oid) return {&agent, &rack, &card};
      }
    }
  }
  throw std::out_of_range("the I/O context does not hold that object");
}

void forget_close_methods(const io_sCtx& ctx) {
  for (io_sAgent& agent : agents(ctx)) {
    agent.Close = nullptr;
    for (io_sRack& rack : racks(agent)) {
      rack.Close = nullptr;
      for (io_sCard& card : cards(rack)) card.Close = nullptr;
    }
  }
}

}  // namespace

IoTest::IoTest() {
  using Body = PlainRack;
  plant.classes.define<Body>("PlainRack", kPlainRack).with({ORV_MEMBER(Description)}).flagged(orv_mClassDef_IORack);
}

void IoTest::TearDown() {
  if (ctx != nullptr) close_io();
}

void IoTest::prepare_init() {
  if (!node) start();
  if (ctx != nullptr) close_io();
}

orv_tStatus IoTest::init_io(float scan_time, io_mProcess process) {
  prepare_init();
  return io_init(process, thread, &ctx, 0, scan_time);
}

orv_tStatus IoTest::init_swap_io() {
  prepare_init();
  return io_init_swap(io_mProcess_Plc, thread, &ctx, 0, kScanTime);
}

orv_tStatus IoTest::scan(int count) {
  orv_tStatus sts = IO__SUCCESS;
  for (int i = 0; i < count && orv::ok(sts); ++i) {
    sts = read_inputs();
    // A failed read skips the write of that pass and ends the loop; a count of 0 gives
    // IO__SUCCESS.
    if (orv::ok(sts)) sts = write_outputs();
  }
  return sts;
}

orv_tStatus IoTest::close_io() {
  const orv_tStatus sts = io_close(ctx);
  if (orv::failed(sts)) {
    // The second io_close runs without the drivers' Close methods, so the one that failed cannot
    // stop it again. The caller still gets the first status.
    forget_close_methods(*ctx);
    io_close(ctx);
  }
  ctx = nullptr;
  return sts;
}

orv_tStatus IoTest::write_card(orv_tOid card) {
  const Path path = path_to(*ctx, card, io_eType_Card);
  return path.card->Write(ctx, path.agent, path.rack, path.card);
}

void IoTest::fix_outputs() {
  // The selection is in place before the flag that raises the break.
  plant.node()->EmergBreakSelect = orv_eEmergBreakSelect_FixedOutput;
  plant.node()->EmergBreakTrue = 1;
}

// These three need an open context, since ctx is dereferenced before the search.
io_sAgent& IoTest::agent_record(orv_tOid oid) const { return *path_to(*ctx, oid, io_eType_Agent).agent; }
io_sRack& IoTest::rack_record(orv_tOid oid) const { return *path_to(*ctx, oid, io_eType_Rack).rack; }
io_sCard& IoTest::card_record(orv_tOid oid) const { return *path_to(*ctx, oid, io_eType_Card).card; }

}  // namespace test
