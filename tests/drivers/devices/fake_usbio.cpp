/*
 * Defines the entry points of the USB-IO library on top of one FakeUsbIo, reached through a
 * file-wide pointer, so that object must exist before an entry point is called. Opening, closing
 * and asking for the serial number work on the boards and the open handles and are not recorded.
 * The other calls pass through one helper, which records them and picks the status.
 */
#include "tests/drivers/devices/fake_usbio.h"

#include <sstream>
#include <utility>

#include "drivers/devices/classes.h"
#include "drivers/devices/usbio_library.h"

namespace {

test::FakeUsbIo* fake;

// A call is recorded even if its handle is not open; just the status differs. The unary plus makes
// an unsigned char print as a number.
int note(const int* handle, const char* name, auto... arguments) {
  std::ostringstream call;
  call << *handle << ' ' << name;
  ((call << ' ' << +arguments), ...);
  fake->calls.push_back(call.str());
  return fake->open_handles.contains(*handle) ? fake->result : orv_eMotionControl_StatusEnum_NotConnected;
}

}  // namespace

test::FakeUsbIo::FakeUsbIo() { fake = this; }
test::FakeUsbIo::~FakeUsbIo() { fake = nullptr; }

std::vector<std::string> test::FakeUsbIo::take_calls() { return std::exchange(calls, {}); }

int USBIO_Open(int* Handle) {
  for (int handle = 1; handle <= std::ssize(fake->boards); ++handle) {
    // The insertion fails for a handle in use, so the lowest free one is given: with two boards
    // and handle 1 open, the next is 2.
    if (!fake->open_handles.insert(handle).second) continue;

    *Handle = handle;
    return 0;
  }
  return orv_eMotionControl_StatusEnum_FindDevice;
}

int USBIO_Close(int* Handle) {
  return fake->open_handles.erase(*Handle) == 1 ? 0 : orv_eMotionControl_StatusEnum_NotConnected;
}

int USBIO_GetSerialNr(int* Handle, unsigned int* Serial) {
  // Handles count from 1 and the vector from 0; at() throws for a handle without a board.
  const std::optional<unsigned> number = fake->boards.at(*Handle - 1);
  *Serial = number.value_or(0);
  return number ? 0 : orv_eMotionControl_StatusEnum_Read;
}

int USBIO_SoftReset(int* Handle) { return note(Handle, "SoftReset"); }
int USBIO_ConfigDIO(int* Handle, int Port, int Value) { return note(Handle, "ConfigDIO", Port, Value); }
int USBIO_ConfigAI(int* Handle, int Value) { return note(Handle, "ConfigAI", Value); }
int USBIO_ConfigAO(int* Handle, int Value) { return note(Handle, "ConfigAO", Value); }
int USBIO_ConfigCounter(int* Handle, int Value) { return note(Handle, "ConfigCounter", Value); }

int USBIO_ConfigWatchdog(int* Handle, int Active, int TimeOut, int Reset, unsigned char* PortMask, unsigned char* Port,
                         int AOfunction) {
  return note(Handle, "ConfigWatchdog", Active, TimeOut, Reset, PortMask[0], PortMask[1], PortMask[2], Port[0], Port[1],
              Port[2], AOfunction);
}

int USBIO_ReadDI(int* Handle, int Port, int* Value) {
  *Value = fake->digital_inputs[Port];
  // The value is filled in whatever the status, and is 0 for a port that the test did not set.
  return note(Handle, "ReadDI", Port);
}

int USBIO_ReadADVal(int* Handle, int Channel, int* Value) {
  *Value = fake->analog_inputs[Channel];
  return note(Handle, "ReadADVal", Channel);
}

int USBIO_ReadCounter(int* Handle, unsigned int* Value, int* Overflow) {
  *Value = fake->count;
  *Overflow = fake->overflow;
  return note(Handle, "ReadCounter");
}

int USBIO_WriteDO(int* Handle, int Port, int Value) { return note(Handle, "WriteDO", Port, Value); }
int USBIO_WriteAO(int* Handle, int Channel, float Value) { return note(Handle, "WriteAO", Channel, Value); }
