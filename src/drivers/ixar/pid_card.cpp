// Ixar_PIDmX: a card that runs the loop of a PidX object by itself. Its words lie behind an index and a data register.
#include "access/gdh.h"
#include "drivers/ixar/card.h"
#include "drivers/ixar/pid_blocks.h"
#include "drivers/method_table.h"

using namespace orv;
using namespace orv::ixar;

namespace {

using Body = orv_sClass_Ixar_PIDmX;

constexpr int kCommandWord = 0;  // The node writes it.
constexpr int kStatusWord = 1;   // The card writes it.

// The handshake. A bit is raised while it differs between the two words, so either side raises or lowers it by toggling
// it in its own.
constexpr orv_tUInt16 kAllWanted = 0x1000;
constexpr orv_tUInt16 kStatusPosted = 0x2000;
constexpr orv_tUInt16 kParametersPosted = 0x4000;
constexpr orv_tUInt16 kDynamicsPosted = 0x8000;

/// The bits of the command word that tell the card how to work; the others are read back from it.
constexpr orv_tUInt16 kModeBits = 0x0FFE;

orv_tUInt16 mode_of(const orv_sClass_PidX& loop) {
  constexpr orv_tUInt16 kInc3p = 0x0002;
  constexpr orv_tUInt16 kPos3p = 0x0004;
  constexpr orv_tUInt16 kAlways = 0x0008;
  constexpr orv_tUInt16 kDynamicBias = 0x0010;
  constexpr orv_tUInt16 kAnalogOutput = 0x0020;
  constexpr orv_tUInt16 kNoAnalogOutput = 0x0040;

  orv_tUInt16 mode = kAlways | (loop.UseAo != 0 ? kAnalogOutput : kNoAnalogOutput);
  if (loop.UseInc3p != 0) mode |= kInc3p;
  if (loop.UsePos3p != 0) mode |= kPos3p;
  if (loop.UseDynBias != 0) mode |= kDynamicBias;
  return mode;
}

/// Null unless `oid` is a PidX object of this node: the status would overwrite whatever else it is.
orv_sClass_PidX* find_loop(orv_tOid oid) {
  void* body = nullptr;
  orv_tCid cid = orv_cNCid;
  if (failed(gdh_ObjidToPointer(oid, &body)) || failed(gdh_GetObjectClass(oid, &cid))) return nullptr;
  return io::root_class(cid, oid) == orv_eClass_PidX ? static_cast<orv_sClass_PidX*>(body) : nullptr;
}

struct io_sLocal : Card {
  static constexpr const char* kInitText = "Init of pid card '%s'";
  static constexpr const char* kCloseText = "IO closing pid card '%s'";

  explicit io_sLocal(const Slot& slot) : Card(slot, io::body_of<Body>(slot.card)) {}

  orv_tStatus init() {
    if (const orv_tStatus sts = require_local_rack(); failed(sts)) return sts;

    objP = find_loop(io::body_of<Body>(card).PidXCon);
    if (objP != nullptr) return kDone;

    errh_Error("PID-card not properly connected, %s", card.Name);
    return IO__ERRDEVICE;
  }

  orv_tStatus read() {
    Valid = ixarpid_read(kCommandWord, &Istat[kCommandWord]) && ixarpid_read(kStatusWord, &Istat[kStatusWord]);
    if (Valid && is_raised(kStatusPosted)) fetch_status();
    return errors.stop_at_hard_limit();
  }

  orv_tStatus write() {
    if (!Valid) return kDone;

    const bool all_wanted = is_raised(kAllWanted);
    const bool parameters_posted = post(parameters, par_ind, kParametersPosted, all_wanted);
    if (parameters_posted && all_wanted) toggle(kAllWanted);
    const bool dynamics_posted = post(dynamics, dyn_ind, kDynamicsPosted, all_wanted);

    // Only the command word tells the card of a block.
    if (write_command()) {
      if (parameters_posted) parameters.owed = false;
      if (dynamics_posted) dynamics.owed = false;
    }

    const orv_tStatus sts = errors.stop_at_hard_limit();
    if (ok(sts)) errors.decay();
    return sts;
  }

 private:
  template <class Values>
  struct Outgoing {
    Values values;
    bool owed = false;  ///< `values` were taken, but the card may not have them.
  };

  bool is_raised(orv_tUInt16 bit) const { return ((Istat[kCommandWord] ^ Istat[kStatusWord]) & bit) != 0; }
  void toggle(orv_tUInt16 bit) { Istat[kCommandWord] ^= bit; }

  /// A block with a failed word stays posted, and so is read again.
  void fetch_status() {
    Words<card_stat> words{};
    bool whole = true;
    for (int index = stat_ind; orv_tUInt16 & word : words) whole &= ixarpid_read(index++, &word);
    if (!whole) return;

    store_status(words, *objP);
    toggle(kStatusPosted);
  }

  /// Sends a block if it is due and the card has taken the last one. True if it went whole, and is to be announced.
  template <class Values>
  bool post(Outgoing<Values>& block, int first_index, orv_tUInt16 posted_bit, bool wanted) {
    const bool due = wanted || block.owed || block.values.differ_from(*objP);
    if (!due || is_raised(posted_bit)) return false;

    block.owed = true;
    bool whole = true;
    for (int index = first_index; const orv_tUInt16 word : block.values.take(*objP)) {
      whole &= ixarpid_write(index++, word);
    }

    if (whole) toggle(posted_bit);
    return whole;
  }

  bool write_command() {
    Istat[kCommandWord] = (Istat[kCommandWord] & ~kModeBits) | mode_of(*objP);

    const bool written = registers.write_selected(kCommandWord, Istat[kCommandWord]);
    if (!written) errors.count_unreported();
    return written;
  }

  // These two count a failure, and return false for it.

  bool ixarpid_read(int index, orv_tUInt16* data) {
    const std::optional<orv_tUInt16> word = registers.read_selected(index);
    if (!word) errors.count();
    *data = word.value_or(0);
    return word.has_value();
  }

  bool ixarpid_write(int index, orv_tUInt16 data) {
    const bool written = registers.write_selected(index, data);
    if (!written) errors.count();
    return written;
  }

  orv_sClass_PidX* objP = nullptr;
  orv_tUInt16 Istat[2]{};  ///< The command and status words as read; the first becomes the next command.
  bool Valid = false;      ///< Both were read in this scan.
  Outgoing<Parameters> parameters;
  Outgoing<DynamicValues> dynamics;
};

}  // namespace

constinit const orv_sMethodBinding orv_gIxar_PIDmX_IoMethods[] = {
    {"IoCardInit", IoCardInit<io_sLocal>},
    {"IoCardClose", IoCardClose<io_sLocal>},
    {"IoCardRead", IoCardRead<io_sLocal>},
    {"IoCardWrite", IoCardWrite<io_sLocal>},
    {},
};
