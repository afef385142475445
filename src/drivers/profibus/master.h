// What the masters on both kinds of board do alike.
#pragma once

#include <string>
#include <vector>

#include "base/codes.h"
#include "drivers/profibus/slave.h"

namespace orv::profibus {

/// A master's mode, as both boards number it.
enum Mode : std::uint8_t {
  kOffline = 0,
  kStop = 64,
  kClear = 128,  ///< Inputs are read, and outputs held at zero.
  kOperate = 192,
};

/// The area of a download that stands for the bus parameters; a slave's is its address.
inline constexpr std::uint8_t kBusParameterArea = 127;

/// The most parameter bytes that one download carries.
inline constexpr std::size_t kMaxDownload = 240;

// In a slave's parameter set.
inline constexpr std::uint8_t kSlaveActive = 0x80;
inline constexpr std::uint8_t kLockAndWatchdog = 0x88;

/// A number in a board's record that lies most significant byte first, at any alignment.
template <class Integer>
class [[gnu::packed]] BigEndian {
 public:
  BigEndian(Integer value = 0) { store<Integer>(bytes_, value, std::endian::big); }
  operator Integer() const { return load<Integer>(bytes_, std::endian::big); }

 private:
  std::uint8_t bytes_[sizeof(Integer)];
};

/// The standard bytes that every diagnosis of a slave begins with.
struct T_DP_DIAG_DATA {
  std::uint8_t station_status_1;
  std::uint8_t station_status_2;
  std::uint8_t station_status_3;
  std::uint8_t master_add;
  BigEndian<std::uint16_t> ident_number;
};
static_assert(sizeof(T_DP_DIAG_DATA) == 6);

inline MasterHead& master_of(const io_sAgent& agent) { return io::body_of<MasterHead>(agent); }

// Init.

/// Sets `PB__INITFAIL`, logs that `step` failed for the `kind` of master, and returns `IO__ERRINIDEVICE`.
orv_tStatus config_failed(const io_sAgent& agent, const char* step, const char* kind = "DP Master");

/// Does the same for a board that cannot be opened, but raises the emergency break and returns `IO__ERRDEVICE`.
orv_tStatus open_failed(io_tCtx ctx, const io_sAgent& agent);

/// What comes before the board is opened.
void begin_init(io_tCtx ctx, const io_sAgent& agent);

/// Whether the bus is run by a process of its own, and this context only exchanges data with the board.
bool is_template(io_tCtx ctx, const io_sAgent& agent);

/// Logs that Init leaves the bus to that process.
void log_template(io_tCtx ctx, const io_sAgent& agent);

/// After a warm restart the board still runs as it was configured. Returns whether this is one, and if so says that the
/// master is running.
bool resume_after_restart(io_tCtx ctx, const io_sAgent& agent);

/// An object directly below a master.
struct Station {
  std::string name;
  orv_tCid root_class;
  void* body;

  Slave* dp_slave() const { return root_class == orv_eClass_Pb_DP_Slave ? static_cast<Slave*>(body) : nullptr; }
};

/// All of them, also those that other threads serve: the board is configured once, for the whole bus.
std::vector<Station> stations_of(const io_sAgent& agent);

void log_slave_failure(const Station& station);

/// The code that both boards have for a rate in kbit/s; that of 1500 for a rate that has none.
std::uint8_t baud_code(orv_tUInt16 rate);

// The scan.

bool takes_inputs(const MasterHead& master, Slave& slave);

/// A slave that is not connected gets its outputs too, so that it starts with current ones.
bool takes_outputs(const MasterHead& master, Slave& slave);

/// The first DP slave among the agent's racks that has this address, or null.
Slave* slave_at(const io_sAgent& agent, unsigned address);

/// Stores a diagnosis whose extended part is `reported_size` bytes by its own account, and the `Status` that it means.
void store_diagnosis(Slave& slave, const T_DP_DIAG_DATA& standard, ByteView extended, orv_tUInt16 reported_size);

}  // namespace orv::profibus
