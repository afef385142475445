// The card SPI_Slave: an input and an output area, exchanged with a slave on a Linux SPI device.
#include <linux/spi/spidev.h>
#include <sys/ioctl.h>

#include "base/errh.h"
#include "base/status.h"
#include "base/text.h"
#include "drivers/devices/byte_areas.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/device_files.h"
#include "drivers/method_table.h"
#include "io/driver.h"
#include "io/error_limits.h"

namespace orv::devices::spi {
namespace {

using Body = orv_sClass_SPI_Slave;
using drivers::Transfer;

// `configure` hands the card's `Mode` to the device as a bare number, so the card's enum must
// agree with the Linux constants. A mismatch in modes 1 to 3 stops the build here.
static_assert(SPI_MODE_1 == orv_eSPI_ModeEnum_Mode1 && SPI_MODE_2 == orv_eSPI_ModeEnum_Mode2 &&
              SPI_MODE_3 == orv_eSPI_ModeEnum_Mode3);

// Created by `IoCardInit` and dropped by `IoCardClose`. Read and Write use it without a null
// check, so they may run only between the two.
struct io_sLocalSPI_Slave {
  Descriptor fd;
  ByteAreas areas;

  // Each keeps a message to one line until its cause is gone.
  bool softlimit_logged;
  bool readerror_logged;
  // Kept apart from the flag for reading, so that a lasting read error does not hide the first
  // write error.
  bool writeerror_logged;
};

/// How the failures of one direction are reported.
struct Direction {
  orv_tStatus failure;
  const char* error_text;
  // `transfer_area` passes the same arguments to either text, so both must take an int and then a
  // string.
  const char* short_text;
};

constexpr Direction kReading{IOM__SPI_READERROR, "SPI read error errno %d, '%s'",
                             "SPI read buffer smaller than expected: %d, '%s'"};
constexpr Direction kWriting{IOM__SPI_WRITEERROR, "SPI write error errno %d, '%s'",
                             "SPI write buffer unexpected size %d, '%s'"};

/// Gives the device its settings. The first failure is logged and ends it.
bool configure(const Descriptor& device, const io_sCard& card) {
  const auto& op = io::body_of<Body>(card);
  // Checked before the cast to a byte below, which would turn a mode of 257 into a valid 1.
  if (op.Mode < orv_eSPI_ModeEnum_Mode0 || op.Mode > orv_eSPI_ModeEnum_Mode3) {
    errh_Error("SPI Slave, invalid mode, '%s'", card.Name);
    return false;
  }

  // The type of `value` decides how many bytes the request finds at the address, hence the casts
  // in the calls. `errno` is read straight after the call, before anything else can change it.
  const auto set = [&](unsigned long request, auto value, const char* failure) {
    const bool done = device_files->control(device, request, &value);
    if (!done) errh_Error(failure, errno, card.Name);
    return done;
  };
  return set(SPI_IOC_WR_MODE, static_cast<std::uint8_t>(op.Mode),
             "SPI Slave, unable to set mode, init error errno %d, '%s'") &&
         set(SPI_IOC_WR_LSB_FIRST, std::uint8_t{op.LSB_First != 0},
             "SPI Slave, unable to set LSB first, init error errno %d, '%s'") &&
         set(SPI_IOC_WR_BITS_PER_WORD, static_cast<std::uint8_t>(op.BitsPerWord),
             "SPI Slave, unable to set Bits per word, init error errno %d, '%s'") &&
         (op.MaxSpeed == 0 ||
          set(SPI_IOC_WR_MAX_SPEED_HZ, op.MaxSpeed, "SPI Slave, unable to set Max speed, init error errno %d, '%s'"));
}

/// Moves `area` one byte per call, as slaves rely on being selected anew for each, and shows the outcome in the card.
template <class MoveByte>
bool transfer_area(const io_sCard& card, ByteSpan area, const Direction& direction, bool& logged, MoveByte move_byte) {
  auto& op = io::body_of<Body>(card);
  for (std::uint8_t& byte : area) {
    // A span of one byte makes each byte a system call of its own. Joining them would keep the
    // slave selected across bytes.
    const Transfer moved = move_byte(ByteSpan(&byte, 1));
    if (moved.size == 1) continue;

    // The first failure ends the transfer, so a call adds at most one error however long the area
    // is. If byte 2 of 4 fails while reading, the buffer holds one new byte and three old ones.
    ++op.ErrorCount;
    op.Status = direction.failure;
    if (!logged) errh_Error(moved.ended() ? direction.short_text : direction.error_text, moved.error, card.Name);
    logged = true;
    return false;
  }

  // Only a complete pass, or an empty area, allows the next failure to be logged again.
  // `ErrorCount` keeps its value.
  logged = false;
  op.Status = IOM__SPI_NORMAL;
  return true;
}

/// On this card a limit of 0 is no limit.
orv_tStatus check_limits(io_tCtx ctx, const io_sCard& card, io_sLocalSPI_Slave& local, io::LimitMarks marks) {
  const auto& op = io::body_of<Body>(card);
  const io::LimitReport limits(ctx, card, io::LimitWording::kDevice, marks);

  // Read and Write both check, so the count can stay at the limit for many calls. With a limit of
  // 10, the first check at 10 logs, later ones at 10 are silent, and 11 clears the flag.
  const bool at_soft_limit = op.ErrorSoftLimit != 0 && op.ErrorCount == op.ErrorSoftLimit;
  if (at_soft_limit && !local.softlimit_logged) limits.soft_limit();
  local.softlimit_logged = at_soft_limit;

  return op.ErrorHardLimit != 0 && op.ErrorCount >= op.ErrorHardLimit ? limits.hard_limit_stop() : IO__SUCCESS;
}

orv_tStatus IoCardInit(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = cp->Local.emplace<io_sLocalSPI_Slave>();
  auto& op = io::body_of<Body>(*cp);
  op.Status = IOM__UDP_INIT;  // SPI has no code of its own for this state.

  const std::string device(text_of(op.Device));
  local.fd = device_files->open(device, O_RDWR);
  if (!local.fd) {
    errh_Error("SPI Slave, unable to open device %s, '%s'", device.c_str(), cp->Name);
    return report(&op.Status, IOM__SPI_DEVICE, IO__INITFAIL);
  }
  if (!configure(local.fd, *cp)) return report(&op.Status, IOM__SPI_INIT, IO__INITFAIL);

  local.areas = ByteAreas(*cp, op.ByteOrdering);
  op.InputAreaSize = local.areas.input_area_size();
  op.OutputAreaSize = local.areas.output_area_size();

  errh_Info("Init of SPI Slave '%s'", cp->Name);
  return report(&op.Status, IOM__SPI_NORMAL, IO__SUCCESS);
}

orv_tStatus IoCardClose(io_tCtx, io_sAgent*, io_sRack*, io_sCard* cp) {
  cp->Local.reset();
  return IO__SUCCESS;
}

orv_tStatus IoCardRead(io_tCtx ctx, io_sAgent*, io_sRack* rp, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalSPI_Slave>();
  const auto read_byte = [&](ByteSpan byte) { return device_files->read(local.fd, byte); };

  // The inputs are decoded only from a complete exchange. After a failure the buffer may mix old
  // and new bytes, so the channels are left as they were.
  if (transfer_area(*cp, local.areas.input_buffer(), kReading, local.readerror_logged, read_byte)) {
    local.areas.decode_inputs(ctx, *rp, *cp);
  }
  return check_limits(ctx, *cp, local, io::LimitMarks::kInHandler);
}

orv_tStatus IoCardWrite(io_tCtx ctx, io_sAgent*, io_sRack*, io_sCard* cp) {
  auto& local = *cp->Local.get<io_sLocalSPI_Slave>();
  const auto write_byte = [&](ByteSpan byte) { return device_files->write(local.fd, byte); };

  // Encoding must come first, as the transfer sends whatever the buffer holds. The transfer's
  // result can be dropped: a failure is already in `ErrorCount`, which the limit check reads.
  local.areas.encode_outputs(ctx, *cp);
  transfer_area(*cp, local.areas.output_buffer(), kWriting, local.writeerror_logged, write_byte);
  return check_limits(ctx, *cp, local, io::LimitMarks::kLogOnly);
}

}  // namespace
}  // namespace orv::devices::spi

using namespace orv::devices::spi;

// The methods have internal linkage and are reached from outside through this table. `constinit`
// guarantees that it is filled before any dynamic initialization runs.
constinit const orv_sMethodBinding orv_gSPI_Slave_IoMethods[] = {
    {"IoCardInit", IoCardInit},
    {"IoCardClose", IoCardClose},
    {"IoCardRead", IoCardRead},
    {"IoCardWrite", IoCardWrite},
    {},
};
