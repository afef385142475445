// Linux GPIO lines through sysfs: the rack GPIO exports them, and its GPIO_Module cards read and drive them.
#include <optional>

#include "base/errh.h"
#include "base/text.h"
#include "drivers/devices/channel_entries.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/device_files.h"
#include "drivers/devices/pacing.h"
#include "drivers/method_table.h"

namespace orv::devices::gpio {
namespace {

/// The entries of a card that are served; any further ones are not.
constexpr int kMaxLines = 32;

constexpr std::size_t kMaxValueLength = 19;

// Made by Init and dropped by Close; the cyclic methods rely on it.
struct io_sLocalGPIO_Module {
  Descriptor value_fp[kMaxLines];  ///< By channel entry; open for each one that is a line.
  IntervalCounter interval_cnt;
  bool has_read_method;  ///< Read does the counting, and Write follows it.
};

struct Line {
  unsigned number;
  // The word that sysfs expects in the line's `direction` file.
  const char* direction;
  int open_flags;
};

/// The line that entry `index` stands for, with or without a signal.
std::optional<Line> line_of(const io_sCard& card, int index) {
  // Tests the channel body only. A line without a signal is therefore still exported and opened,
  // though Read and Write pass over it.
  if (index >= card.ChanListSize || card.chanlist[index].cop == nullptr) return std::nullopt;

  const io_sChannel& entry = card.chanlist[index];
  switch (entry.ChanClass) {
    case orv_eClass_ChanDi: return Line{io::channel_of<orv_sClass_ChanDi>(entry).Number, "in", O_RDWR};
    case orv_eClass_ChanDo: return Line{io::channel_of<orv_sClass_ChanDo>(entry).Number, "out", kOpenForWriting};
    default: return std::nullopt;
  }
}

/// The kernel refuses a line that is exported already, so a refusal says nothing.
void export_lines(const Descriptor& export_file, const io_sCard& card) {
  for (int index = 0; index < kMaxLines; ++index) {
    // Each number goes out in its own write, because the kernel takes one write as one request.
    if (const std::optional<Line> line = line_of(card, index)) write_text(export_file, std::to_string(line->number));
  }
}

/// Sets the line's direction and opens its value file. A failure is logged.
Descriptor open_line(const io_sCard& card, const Line& line) {
  orv_tFileName path;
  format_text(path, "/sys/class/gpio/gpio%u/direction", line.number);
  // One test covers both steps, since a file that did not open takes no text. Writing "out" also
  // sets the line low, so an output stays low until the first Write.
  if (!write_text(device_files->open(path, kOpenForWriting), line.direction)) {
    errh_Error("GPIO uable to open %s, %s, Id: %d", path, card.Name, line.number);
    return {};
  }

  // The value file is opened after the direction is set, and then stays open for the cyclic reads
  // and writes.
  format_text(path, "/sys/class/gpio/gpio%u/value", line.number);
  Descriptor value_file = device_files->open(path, line.open_flags);
  if (!value_file) errh_Error("GPIO Unable op open %s, '%s' Id: %d", path, card.Name, line.number);
  return value_file;
}

// Must run before the cards' Init: the kernel creates a line's `gpio<n>` directory, which
// `open_line` needs, only when the line is exported. The export file is needed just for this call.
orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) {
  auto& op = io::body_of<orv_sClass_GPIO>(*rp);
  const Descriptor export_file = device_files->open("/sys/class/gpio/export", kOpenForWriting);
  if (!export_file) {
    errh_Error("GPIO unable to open \"/sys/class/gpio/export\", %s", rp->Name);
    return op.Status = IO__INITFAIL;
  }

  for (const io_sCard& card : io::cards(*rp)) export_lines(export_file, card);

  errh_Info("Init of GPIO '%s'", rp->Name);
  return op.Status = IO__SUCCESS;
}

// The lines stay exported. A later Init copes with that, since `export_lines` ignores refusals.
orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  io::body_of<orv_sClass_GPIO>(*rp).Status = orv_cNStatus;
  return IO__SUCCESS;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocalGPIO_Module>();
  for (int index = 0; index < kMaxLines; ++index) {
    const std::optional<Line> line = line_of(*cp, index);
    if (!line) continue;

    local.value_fp[index] = open_line(*cp, *line);
    // The first line that fails ends Init. Files opened before it stay in the local data until
    // Close drops them.
    if (!local.value_fp[index]) return io::body_of<orv_sClass_GPIO_Module>(*cp).Status = IO__INITFAIL;
  }

  errh_Info("Init of GPIO Module '%s'", cp->Name);
  return IO__SUCCESS;
}

// Dropping the local data gives up the value files with it. The directions and levels of the lines
// are not changed.
orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  io::body_of<orv_sClass_GPIO_Module>(*cp).Status = orv_cNStatus;
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalGPIO_Module>();
  // Set ahead of the early return, so that Write knows of Read even in cycles that are not due.
  // Otherwise both would advance the counter.
  local.has_read_method = true;
  if (!local.interval_cnt.count(io::body_of<orv_sClass_GPIO_Module>(*cp).ScanInterval)) return IO__SUCCESS;

  for (int index = 0; index < kMaxLines; ++index) {
    const io_sChannel* entry = connected_channel(*cp, index, orv_eClass_ChanDi);
    if (entry == nullptr) continue;

    char buffer[kMaxValueLength];
    const std::string_view value = read_from_start(local.value_fp[index], buffer);
    // The file holds a digit and a newline, of which the first character decides. After a failed
    // read the text is empty and the cell keeps its last value.
    if (!value.empty()) io::cell_of<orv_tBoolean>(*entry) = value.front() != '0';
  }
  return IO__SUCCESS;
}

orv_tStatus IoCardWrite(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalGPIO_Module>();
  const orv_tUInt32 interval = io::body_of<orv_sClass_GPIO_Module>(*cp).ScanInterval;
  // Both methods share one counter. If Read has run, it has counted this cycle already and Write
  // takes over its decision, so inputs and outputs are served in the same cycles. If Read is never
  // called, Write counts for itself.
  const bool due =
      local.has_read_method ? local.interval_cnt.last_was_picked(interval) : local.interval_cnt.count(interval);
  if (!due) return IO__SUCCESS;

  for (int index = 0; index < kMaxLines; ++index) {
    const io_sChannel* entry = connected_channel(*cp, index, orv_eClass_ChanDo);
    // The level is written in every due cycle, changed or not, so a line altered from outside is
    // brought back.
    if (entry != nullptr) write_text(local.value_fp[index], io::cell_of<orv_tBoolean>(*entry) ? "1" : "0");
  }
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::devices::gpio

using namespace orv::devices::gpio;

constinit const orv_sMethodBinding orv_gGPIO_IoMethods[] = {
    {"IoRackInit", IoRackInit},
    {"IoRackClose", IoRackClose},
    {},
};

// The module has its own table, apart from the rack's: the rack exports lines, the card opens and
// serves them.
constinit const orv_sMethodBinding orv_gGPIO_Module_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
