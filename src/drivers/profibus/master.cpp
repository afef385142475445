/*
 * Holds the common steps of a Profibus master: starting it, finding its slaves and judging their
 * state. Starting moves the master's `Status` from `PB__NOTINIT` to a failure code or, after a
 * warm restart, straight to `PB__NORMAL`. `store_diagnosis` turns a station's raw status bytes
 * into the slave's status, and `takes_inputs` and `takes_outputs` combine that with the master's
 * status to decide whether data are exchanged.
 */
#include "drivers/profibus/master.h"

#include "access/gdh.h"
#include "base/clock.h"
#include "base/errh.h"
#include "base/status.h"
#include "drivers/object_name.h"
#include "io/error_limits.h"

namespace orv::profibus {
namespace {

/// The time that the process before a warm restart gets to let go of the board.
constexpr std::chrono::milliseconds kHandOverTime{20};

// The order of the tests sets the priority: a station that reports both a parameter fault and a
// master lock gives `PB__CONFIGERR`, not `PB__MASTERLOCK`. `PB__NOTREADY` is what remains.
orv_tStatus status_meant_by(const T_DP_DIAG_DATA& diagnosis) {
  constexpr orv_tBitMask kHarmless1 = orv_mPbStationStatus1Mask_ExternalDiag;
  constexpr orv_tBitMask kHarmless2 =
      orv_mPbStationStatus2Mask_Default | orv_mPbStationStatus2Mask_ResponseMonitoringOn;
  constexpr orv_tBitMask kRefused = orv_mPbStationStatus1Mask_ConfigFault | orv_mPbStationStatus1Mask_ParamFault;
  const std::uint8_t first = diagnosis.station_status_1;
  const std::uint8_t second = diagnosis.station_status_2;

  if ((first & ~kHarmless1) == 0 && (second & ~kHarmless2) == 0) return PB__NORMAL;
  if (first & orv_mPbStationStatus1Mask_NonExistent) return PB__NOCONN;
  if ((first & kRefused) || (second & orv_mPbStationStatus2Mask_NewParamsRequested)) return PB__CONFIGERR;
  return first & orv_mPbStationStatus1Mask_MasterLock ? PB__MASTERLOCK : PB__NOTREADY;
}

}  // namespace

orv_tStatus config_failed(const io_sAgent& agent, const char* step, const char* kind) {
  master_of(agent).Status = PB__INITFAIL;
  errh_Error("ERROR config Profibus %s %s - %s", kind, agent.Name, step);
  return IO__ERRINIDEVICE;
}

// The status that `config_failed` returns is dropped, since a board that cannot be opened is
// reported as `IO__ERRDEVICE`.
orv_tStatus open_failed(io_tCtx ctx, const io_sAgent& agent) {
  config_failed(agent, "open device");
  io::raise_emergency_break(ctx);
  return IO__ERRDEVICE;
}

void begin_init(io_tCtx ctx, const io_sAgent& agent) {
  master_of(agent).Status = PB__NOTINIT;
  if (ctx->Node->Restarts != 0) sleep_for(kHandOverTime);
  errh_Info("Initializing interface for Profibus DP Master %s", agent.Name);
}

// True in a process other than the Profibus one, when the master is assigned to the Profibus
// process.
bool is_template(io_tCtx ctx, const io_sAgent& agent) {
  return (master_of(agent).Process & io_mProcess_Profibus) != 0 && ctx->Process != io_mProcess_Profibus;
}

void log_template(io_tCtx ctx, const io_sAgent& agent) {
  errh_Info("Init template I/O agent for Profibus DP Master %s, %d", agent.Name, ctx->Process);
}

// True tells the caller to skip the configuration.
bool resume_after_restart(io_tCtx ctx, const io_sAgent& agent) {
  if (ctx->Node->Restarts == 0) return false;

  errh_Info("Warm restart - Skipping config of Profibus DP Master %s", agent.Name);
  master_of(agent).Status = PB__NORMAL;
  return true;
}

std::vector<Station> stations_of(const io_sAgent& agent) {
  std::vector<Station> stations;
  orv_tOid child;
  // The walk ends at the first failing status, which is also how the last sibling shows itself.
  for (orv_tStatus sts = gdh_GetChild(agent.Objid, &child); ok(sts); sts = gdh_GetNextSibling(child, &child)) {
    orv_tCid cid;
    void* body;
    // A child whose class or body cannot be had is left out, so `body` is set in each station
    // returned.
    if (ok(gdh_GetObjectClass(child, &cid)) && ok(gdh_ObjidToPointer(child, &body))) {
      stations.push_back({drivers::path_name(child, "?"), io::root_class(cid, child), body});
    }
  }
  return stations;
}

void log_slave_failure(const Station& station) { errh_Error("ERROR Init Profibus DP slave %s", station.name.c_str()); }

std::uint8_t baud_code(orv_tUInt16 rate) {
  switch (rate) {
    case 500: return 4;
    case 3000: return 7;
    case 6000: return 8;
    case 12000: return 9;
    // Rates not listed, such as 1500, get this code.
    default: return 6;
  }
}

bool takes_inputs(const MasterHead& master, Slave& slave) {
  return master.Status == PB__NORMAL && !is_disabled(master, slave) && status_of(slave) == PB__NORMAL;
}

bool takes_outputs(const MasterHead& master, Slave& slave) {
  if (master.Status != PB__NORMAL || is_disabled(master, slave) || slave.BytesOfOutput == 0) return false;

  const orv_tStatus sts = status_of(slave);
  // A slave without connection still gets its outputs, so its part of the image is current when it
  // returns. Its inputs are not taken.
  return sts == PB__NORMAL || sts == PB__NOCONN;
}

Slave* slave_at(const io_sAgent& agent, unsigned address) {
  for (const io_sRack& rack : io::racks(agent)) {
    Slave* slave = dp_slave_of(rack);
    // If two slaves share an address, the first rack wins.
    if (slave != nullptr && slave->SlaveAddress == address) return slave;
  }
  return nullptr;
}

void store_diagnosis(Slave& slave, const T_DP_DIAG_DATA& standard, ByteView extended, orv_tUInt16 reported_size) {
  slave.StationStatus1 = standard.station_status_1;
  slave.StationStatus2 = standard.station_status_2;
  slave.StationStatus3 = standard.station_status_3;

  // Keeps the reported size even where fewer bytes are copied. The copy is bounded by the bytes at
  // hand, the reported size and the size of `Diag`, and what lies behind it keeps its old content.
  slave.BytesOfDiag = reported_size;
  std::copy_n(extended.begin(), std::min<std::size_t>({extended.size(), reported_size, kAreaSize}), slave.Diag);
  set_status(slave, status_meant_by(standard));
}

}  // namespace orv::profibus
