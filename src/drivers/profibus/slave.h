// The DP slave as the meeting point of the masters, which move its bytes, and the cards, which convert them.
#pragma once

#include <atomic>

#include "base/bytes.h"
#include "drivers/profibus/classes.h"
#include "drivers/startup_delay.h"
#include "io/driver.h"

namespace orv::profibus {

using Slave = orv_sClass_Pb_DP_Slave;

/// The most channels that a `Pb_Ai` can have.
inline constexpr int kMaxAnalogInputs = 96;

/// The driver data of a DP slave or an FDL access point.
struct io_sRackLocal {
  bool fdl = false;
  bool dp = false;
  drivers::StartupDelay startup;
  const MasterHead* master = nullptr;  ///< Of a DP slave, always; one that never runs if the agent is no master.
};

/// The driver data of a card below a DP slave, which the slave's Init makes.
struct io_sCardLocal {
  ByteSpan input_area;
  ByteSpan output_area;
  bool reads_diagnosis;
  orv_tUInt32 scancount[kMaxAnalogInputs];  ///< For each channel of a `Pb_Ai`, the calls until its next conversion.
};

/// The body of a DP slave whose Init has run; null for any other rack.
inline Slave* dp_slave_of(const io_sRack& rack) {
  const auto* local = rack.Local.get<io_sRackLocal>();
  return local != nullptr && local->dp ? &io::body_of<Slave>(rack) : nullptr;
}

// A master's event thread changes a slave's `Status` while the slave and its cards run without a lock.
inline orv_tStatus status_of(Slave& slave) { return std::atomic_ref(slave.Status).load(std::memory_order_relaxed); }
inline void set_status(Slave& slave, orv_tStatus sts) {
  std::atomic_ref(slave.Status).store(sts, std::memory_order_relaxed);
}

/// Only the value 1 disables.
inline bool is_disabled(const MasterHead& master) { return master.DisableBus == 1; }
inline bool is_disabled(const Slave& slave) { return slave.DisableSlave == 1; }
inline bool is_disabled(const MasterHead& master, const Slave& slave) {
  return is_disabled(master) || is_disabled(slave);
}

inline ByteSpan inputs_in_use(Slave& slave) {
  return {slave.Inputs, std::min<std::size_t>(slave.BytesOfInput, kAreaSize)};
}
inline ByteView outputs_in_use(const Slave& slave) {
  return {slave.Outputs, std::min<std::size_t>(slave.BytesOfOutput, kAreaSize)};
}

/// Whether `entry` is an attribute named "Diag_...", which reads the slave's diagnosis and takes no room in its inputs.
/// Marks it as such, and logs one that is no `ChanIi`. Takes the database lock.
bool mark_if_diagnostic(const io_sCard& card, io_sChannel& entry);

/// Decodes a repeater's extended diagnosis into its segment records. A block that is cut short is passed over.
void decode_segments(ByteView diagnosis, orv_sClass_Siemens_DiagRepeater& repeater);

}  // namespace orv::profibus
