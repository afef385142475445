// Opening a Hilscher board, and making it ready to take downloads.
#include "base/clock.h"
#include "base/errh.h"
#include "drivers/profibus/hilscher_agent.h"

namespace orv::profibus {
namespace {

using namespace std::chrono_literals;

constexpr int kOk = HilscherBoard::kOk;

/// Host flags from here on say that the board runs a configuration of its own.
constexpr std::uint8_t kRunsFromFlash = 0xC0;

// A board matches only if its whole `identity` agrees. `db_startsegment` is then sent to the board
// as the place of the database to delete, so a wrong value in a row would aim the deletion at the
// wrong segment.
struct KnownBoard {
  std::uint8_t entry;  ///< 0 ends the table.
  DeviceInformation identity;
  std::uint8_t db_startsegment;
  char board_name[100];
};

/// The boards whose flash may be touched. The log of an unknown board offers a row to paste in here.
constexpr KnownBoard known_boards[] = {
    {1, {8, 50, 66, {'C', 'I', 'F'}}, 8, "Hilscher CIF 50-PB"},
    {},
};

// Hands the protocol task its parameters and then warm-starts the board; without accepted
// parameters there is no reset. The watchdog time comes from the master's `StallTime`, and
// parameters not named are zero.
int dpm_init_master(Cif cif) {
  constexpr int kWarmStart = 3;
  const DPM_PLC_PARAMETER parameters{
      .bMode = 3, .bFormat = 1, .usWatchDogTime = cif.master().StallTime, .usIdentNumber = 0x0575};

  const int result = cif.logged(
      hilscher_board->DevPutTaskParameter(cif.local.dev_number, HilscherBoard::kProtocolTask, bytes_of(parameters)),
      "Profibus DP Master %s -  DevPutTaskParameter() failed with return code %d");
  if (result != kOk) return result;

  // The reset may block for up to 8 seconds.
  return cif.logged(hilscher_board->DevReset(cif.local.dev_number, kWarmStart, 8s),
                    "Profibus DP Master %s -  DevReset() failed with return code %d");
}

void log_identity(Cif cif, const DeviceInformation& board) {
  errh_Info("Profibus DP Master %s - Selected board %d has the following device info:", cif.agent.Name,
            cif.local.dev_number);
  errh_Info("Device DPM size: %d", board.dpm_size);
  errh_Info("Device type: %d", board.type);
  errh_Info("Device model: %d", board.model);
  // The three characters have no terminating null, so the precision has to bound the output.
  errh_Info("Device identification: %.3s", board.identification);
}

void log_unknown_board(Cif cif, const DeviceInformation& board) {
  errh_Error("Profibus DP Master %s - Unknown board.", cif.agent.Name);
  errh_Error("To add support for this board, look up its database start");
  errh_Error("segment in DPM_PIE.PDF, page 33 and add an entry to the");
  errh_Error("known_boards table in rt_io_m_pb_hilscher.");
  errh_Error("The following entry may be inserted into the known_boards");
  errh_Error("table to enable flashing for this board.  Replace");
  errh_Error("<db start segment> and <board name> with data found");
  errh_Error("in the above mentioned documentation.");
  // The row is complete except for the two placeholders, which the board does not report.
  errh_Error("{ 1, { %d, %d, %d, { '%c', '%c', '%c'} }, <db start segment>, \"<board name>\" },", board.dpm_size,
             board.type, board.model, board.identification[0], board.identification[1], board.identification[2]);
}

// Sets `*db_startsegment` only when it returns `kOk`. An unknown board gives `kUnfit`, which stops
// `dpm_delete_flash_prmdb` before it sends anything.
int dpm_check_board_type(Cif cif, std::uint8_t* db_startsegment) {
  DeviceInformation board{};
  const int result = cif.logged(
      hilscher_board->DevGetInfo(cif.local.dev_number, HilscherBoard::kDeviceInformation, writable_bytes_of(board)),
      "Profibus DP Master %s - Error %d while checking board type.");
  if (result != kOk) return result;
  log_identity(cif, board);

  // The loop has no other bound than the empty last row, so new rows must go before it and need a
  // nonzero `entry`.
  for (const KnownBoard* known = known_boards; known->entry != 0; ++known) {
    if (known->identity != board) continue;

    errh_Info("Board known:");
    errh_Info("Name: %s", known->board_name);
    errh_Info("Start segment of database: %d", known->db_startsegment);
    *db_startsegment = known->db_startsegment;
    return kOk;
  }

  log_unknown_board(cif, board);
  return kUnfit;
}

/// An answer with an error code passes: if the database is still there, the downloads that follow say so.
int await_deletion(Cif cif, const RCS_MESSAGE& request) {
  constexpr int kErasingSeconds = 3;
  errh_Info("Profibus DP Master %s - Delete db request sent. Waiting %d seconds...", cif.agent.Name, kErasingSeconds);
  // This pause comes on top of the wait for the answer, so the caller can be held for about 13
  // seconds.
  sleep_for(std::chrono::seconds(kErasingSeconds));

  RCS_MESSAGE answer;
  const int result = cif.logged(cif.await_answer(request, 10s, &answer),
                                "Profibus DP Master %s - DevGetMessage failed with return code %d\n");
  // Only a missing answer counts as failure here.
  if (result != kOk) return result;

  if (answer.f != 0) {
    errh_Info("Profibus DP Master %s - Delete db confirmation message f-flag set to %d", cif.agent.Name, answer.f);
  } else {
    errh_Info("Profibus DP Master %s - Delete database confirmation message received.", cif.agent.Name);
  }
  return kOk;
}

// The board's type is checked first because the request needs the segment from the table.
int dpm_delete_flash_prmdb(Cif cif) {
  constexpr std::uint8_t kDelete = 4;
  std::uint8_t segment = 0;
  if (const int result = dpm_check_board_type(cif, &segment); result != kOk) return result;

  errh_Info("Profibus DP Master %s - Sending delete database request...", cif.agent.Name);
  // For the one board in the table the data are 4 and 8. Unlike downloads, the request goes to the
  // system task.
  const std::uint8_t data[] = {kDelete, segment};
  const RCS_MESSAGE request = cif.new_request(kSystemTask, kDatabaseCommand, data);
  const int result = cif.logged(hilscher_board->DevPutMessage(cif.local.dev_number, request, 5s),
                                "Profibus DP Master %s - DevPutMessage failed with return code %d");
  return result != kOk ? result : await_deletion(cif, request);
}

}  // namespace

// The driver must be open before a board can be initialized, and `dpm_exit` undoes the two steps
// in reverse order.
int dpm_init(Cif cif) {
  const int result = cif.logged(hilscher_board->DevOpenDriver(),
                                "Profibus DP Master %s -  DevOpenDriver() failed with return code %d");
  if (result != kOk) return result;

  return cif.logged(hilscher_board->DevInitBoard(cif.local.dev_number),
                    "Profibus DP Master %s -  DevInitBoard() failed with return code %d");
}

// Failures are only logged, so the driver is closed even if the board could not be released.
void dpm_exit(Cif cif) {
  cif.logged(hilscher_board->DevExitBoard(cif.local.dev_number),
             "Profibus DP Master %s -  DevExitBoard() failed with return code %d");
  cif.logged(hilscher_board->DevCloseDriver(), "Profibus DP Master %s -  DevCloseDriver() failed with return code %d");
}

// Starts the master and, if the board turns out to run a configuration from its flash, deletes
// that and starts the master a second time. Deletion is needed because such a board refuses
// downloads with `kNotOffline`.
int dpm_init_master_check_sycon_db(Cif cif) {
  if (const int result = dpm_init_master(cif); result != kOk) return result;

  DriverInformation driver{};
  const int result = cif.logged(
      hilscher_board->DevGetInfo(cif.local.dev_number, HilscherBoard::kDriverInformation, writable_bytes_of(driver)),
      "Profibus DP Master %s - DevGetInfo failed with return code %d");
  // Two cases leave here: a failed query returns its error, and flags below the limit return
  // `kOk`. Flags of 0x40 end the setup, while 0xC0 and above go on to the deletion.
  if (result != kOk || driver.host_flags < kRunsFromFlash) return result;

  errh_Info("Profibus DP Master %s - Hostflags: 0x%X", cif.agent.Name, driver.host_flags);
  errh_Info("Device is configured by SyCon.");
  errh_Info("Deleting SyCon database from board's flash.");
  const int deleted = dpm_delete_flash_prmdb(cif);
  // The second start happens only after a successful deletion; otherwise the deletion's error is
  // the result.
  return deleted != kOk ? deleted : dpm_init_master(cif);
}

}  // namespace orv::profibus
