// What the records of all cards have in common, and the methods that lead from the framework to a record.
#pragma once

#include <cmath>
#include <limits>

#include "base/errh.h"
#include "base/status.h"
#include "drivers/ixar/errors.h"
#include "drivers/ixar/registers.h"
#include "io/driver.h"

namespace orv::ixar {

/// The base of a card's record. A record also has the log texts `kInitText` and `kCloseText`, and `init()`, `read()`
/// and `write()` as its class needs them.
struct Card {
  template <class Body>
  Card(const Slot& slot, Body& body, Marking marking = Marking::kEveryReport)
      : ctx(slot.ctx), card(slot.card), registers(slot.rack, body.RegAddress), errors(slot, body, marking) {}

  /// For the Init of a card that needs the answer to one transfer before it can make the next.
  orv_tStatus require_local_rack() const {
    if (!registers.remote()) return kDone;

    errh_Error("IO init, card '%s' works in a local rack only", card.Name);
    return IO__ERRINIDEVICE;
  }

  io_sCtx& ctx;
  io_sCard& card;
  Registers registers;
  Errors errors;
};

/// Whether a value that is only sent when it changes must be sent again. Any number replaces a NaN.
inline bool has_changed(float value, float sent) {
  return std::isnan(sent) ? !std::isnan(value) : std::fabs(value - sent) >= std::numeric_limits<float>::epsilon();
}

/// `word` with the bits that `mask` selects taken from `test_value`.
inline orv_tUInt16 with_test_bits(orv_tUInt16 word, orv_tMask mask, orv_tMask test_value) {
  return static_cast<orv_tUInt16>((word & ~mask) | (test_value & mask));
}

/// Gives the card a new record. Null, after a log line, if its rack is no Ixar rack or has not been opened.
template <class Record>
Record* make_record(io_tCtx ctx, io_sRack* rp, io_sCard* cp) {
  auto* rack = rp->Local.get<io_sRackLocal>();
  if (rack != nullptr) return &cp->Local.emplace<Record>(Slot{*ctx, *rack, *cp});

  errh_Error("IO init, card '%s' is not in an Ixar rack", cp->Name);
  return nullptr;
}

template <class Record>
orv_tStatus IoCardInit(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  auto* record = make_record<Record>(ctx, rp, cp);
  if (record == nullptr) return IO__ERRINIDEVICE;

  errh_Info(Record::kInitText, cp->Name);
  return record->init();
}

template <class Record>
orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  if (cp->Local) errh_Info(Record::kCloseText, cp->Name);
  cp->Local.reset();
  return kDone;
}

template <class Record>
orv_tStatus IoCardRead(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  return cp->Local.get<Record>()->read();
}

template <class Record>
orv_tStatus IoCardWrite(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  return cp->Local.get<Record>()->write();
}

}  // namespace orv::ixar
