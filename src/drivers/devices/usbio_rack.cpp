// The rack MotionControl_USB: opens the USB-IO boards that its cards stand for.
#include "base/errh.h"
#include "drivers/devices/classes.h"
#include "drivers/devices/usbio.h"
#include "drivers/devices/usbio_library.h"
#include "drivers/method_table.h"
#include "io/driver.h"

namespace orv::devices::usbio {
namespace {

using Body = orv_sClass_MotionControl_USB;

bool is_configured(const io_sRack& rack, orv_tUInt32 serial_number) {
  for (const io_sCard& card : io::cards(rack)) {
    if (serial_number_of(card) == serial_number) return true;
  }
  return false;
}

// Works on its own copy of the handle, so the caller's stays as it was. A board that does not
// answer yields an empty result and a log line, not a failed search.
std::optional<orv_tUInt32> ask_for_serial_number(const io_sRack& rack, int handle) {
  unsigned int serial_number = 0;
  if (USBIO_GetSerialNr(&handle, &serial_number) == 0) return serial_number;

  errh_Error("USBIO Serial number error '%s'", rack.Name);
  return std::nullopt;
}

// Opens boards until `USBIO_Open` fails or `kMaxBoards` is reached. Boards to be kept fill the
// slots without gaps: if the second of three is not configured, the first and third get slots 0
// and 1.
void find_boards(const io_sRack& rack, io_sLocalUSB& local) {
  PassedBoards<kMaxBoards> unconfigured;
  int slot = 0;
  int open_result = 0;

  for (int board = 0; board < kMaxBoards; ++board) {
    int handle = 0;
    open_result = USBIO_Open(&handle);
    if (open_result != 0) break;

    const std::optional<orv_tUInt32> serial_number = ask_for_serial_number(rack, handle);
    // A board whose serial number could not be read is kept too, with an empty `snum`.
    if (serial_number && !is_configured(rack, *serial_number)) {
      errh_Info("USBIO Serial number %d not configured", *serial_number);
      // The handle stays open until the search is over and is closed below.
      unconfigured.add(handle);
      continue;
    }

    local.USB_Handle[slot] = handle;
    local.snum[slot] = serial_number;
    ++slot;
  }

  auto& op = io::body_of<Body>(rack);
  for (int& handle : unconfigured.handles()) op.Status = USBIO_Close(&handle);
  // A failed open is the usual end of the search, so it counts as an error only when no board was
  // kept. It then replaces the status of the closes above.
  if (slot == 0 && open_result != 0) op.Status = open_result;
}

orv_tStatus IoRackInit(io_tCtx, io_sAgent*, io_sRack* rp) {
  find_boards(*rp, rp->Local.emplace<io_sLocalUSB>());
  errh_Info("Init of USBIO rack '%s'", rp->Name);
  return IO__SUCCESS;
}

orv_tStatus IoRackClose(io_tCtx, io_sAgent*, io_sRack* rp) {
  if (auto* local = rp->Local.get<io_sLocalUSB>()) {
    for (int& handle : local->USB_Handle) {
      // A handle of 0 stands for an unused slot.
      if (handle != 0) USBIO_Close(&handle);
    }
  }

  rp->Local.reset();
  io::body_of<Body>(*rp).Status = orv_eMotionControl_StatusEnum_Success;
  return IO__SUCCESS;
}

}  // namespace
}  // namespace orv::devices::usbio

using namespace orv::devices::usbio;

constinit const orv_sMethodBinding orv_gMotionControl_USB_IoMethods[] = {
    {"IoRackInit", IoRackInit},
    {"IoRackClose", IoRackClose},
    {},
};
