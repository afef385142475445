// The agent `Pb_Hilscher`: what its files share. It has no thread of its own.
// A function here that returns `int` gives 0, the board's error code, or `kUnfit`.
#pragma once

#include "drivers/profibus/hilscher_board.h"

namespace orv::profibus {

/// The result for a board or a parameter set that the master cannot deal with.
inline constexpr int kUnfit = -1;

struct io_sAgentLocalHilscher {
  HilscherBoard::Device dev_number;
  std::uint16_t input_size;  ///< The bytes of the board's input image that slaves have been given.
  std::uint16_t output_size;
  std::uint8_t cif_msgcnt;  ///< The number of the last message sent.
  std::uint16_t watchdog;
};

/// An agent and its driver data.
struct Cif {
  const io_sAgent& agent;
  io_sAgentLocalHilscher& local;

  orv_sClass_Pb_Hilscher& master() const { return io::body_of<orv_sClass_Pb_Hilscher>(agent); }

  /// A request with the next message number.
  RCS_MESSAGE new_request(Task task, Command command, ByteView data) const;

  /// Reads messages, each within `timeout`, until one answers `request`. The others are discarded.
  int await_answer(const RCS_MESSAGE& request, HilscherBoard::Timeout timeout, RCS_MESSAGE* answer) const;

  /// Gives `result`. If that is a failure it logs `format`, which takes the agent's name and the result.
  int logged(int result, const char* format) const;
};

// Opening and closing.
int dpm_init(Cif cif);
void dpm_exit(Cif cif);

/// Sets the master task's parameters and resets the board. A configuration in the board's flash, which would keep it
/// from taking downloads, is deleted.
int dpm_init_master_check_sycon_db(Cif cif);

/// Gives the slave its place in the board's images, and downloads its parameter set. A set that cannot be built takes
/// no place.
int dpm_download_slave_prm(Cif cif, Slave& slave);

/// Downloads the bus parameters, with which the board starts the bus.
int dpm_download_master_prm(Cif cif);

/// Follows the board's mode, logs its errors, and asks for and collects the slaves' diagnoses.
void supervise_bus(Cif cif);

/// Stores a diagnosis answer in its slave, and discards any other message. False if it is from an unknown slave.
bool take_diagnosis(const io_sAgent& agent, const RCS_MESSAGE& message);

/// Logs what the error code in an answer means, if that is known.
void dpm_ddlm_answer_msg_print_error(const io_sAgent& agent, const RCS_MESSAGE& answer);

}  // namespace orv::profibus
