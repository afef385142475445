// Takes the place of the USB-IO board's library: every call fails and touches nothing.
#include "drivers/devices/usbio_library.h"

namespace {

// Callers compare results with 0, so any other value would count as a failure as well.
constexpr int kNoLibrary = -1;

}  // namespace

// The definitions get C linkage from their declarations in the header, so the include is needed
// for the names to match. A search for boards ends at this first failure, with the caller's handle
// unchanged.
int USBIO_Open(int*) { return kNoLibrary; }
int USBIO_Close(int*) { return kNoLibrary; }
int USBIO_GetSerialNr(int*, unsigned int*) { return kNoLibrary; }
int USBIO_SoftReset(int*) { return kNoLibrary; }
int USBIO_ConfigDIO(int*, int, int) { return kNoLibrary; }
int USBIO_ConfigAI(int*, int) { return kNoLibrary; }
int USBIO_ConfigAO(int*, int) { return kNoLibrary; }
int USBIO_ConfigCounter(int*, int) { return kNoLibrary; }
int USBIO_ConfigWatchdog(int*, int, int, int, unsigned char*, unsigned char*, int) { return kNoLibrary; }
// `Value` is not written, so a caller must test the result before using it. The card's read
// methods do so and then leave their cells alone.
int USBIO_ReadDI(int*, int, int*) { return kNoLibrary; }
int USBIO_ReadADVal(int*, int, int*) { return kNoLibrary; }
int USBIO_ReadCounter(int*, unsigned int*, int*) { return kNoLibrary; }
// Through the card's `show_and_count`, each such call adds one to `ErrorCount`.
int USBIO_WriteDO(int*, int, int) { return kNoLibrary; }
int USBIO_WriteAO(int*, int, float) { return kNoLibrary; }

// C linkage leaves parameters out of the symbol name, so these short signatures still define the
// names the header declares.
int USBIO_IsConnected(int*) { return kNoLibrary; }
int USBIO_ReadChannelDI(int*) { return kNoLibrary; }
int USBIO_ReadAI(int*) { return kNoLibrary; }
int USBIO_ReadAllAI(int*) { return kNoLibrary; }
int USBIO_ReadAllADVal(int*) { return kNoLibrary; }
int USBIO_ReadUART(int*) { return kNoLibrary; }
int USBIO_WriteChannelDO(int*) { return kNoLibrary; }
int USBIO_WritePWM(int*) { return kNoLibrary; }
int USBIO_WriteLowFreq(int*) { return kNoLibrary; }
int USBIO_WriteUART(int*) { return kNoLibrary; }
int USBIO_WriteLED(int*) { return kNoLibrary; }
int USBIO_ConfigPWM(int*) { return kNoLibrary; }
int USBIO_ConfigUART(int*) { return kNoLibrary; }
int USBIO_SetIdNr(int*) { return kNoLibrary; }
int USBIO_ResetWatchdog(int*) { return kNoLibrary; }
int USBIO_GetStatus(int*) { return kNoLibrary; }
int USBIO_GetFirmwareVersion(int*) { return kNoLibrary; }
int USBIO_GetHardwareVersion(int*) { return kNoLibrary; }
int USBIO_GetLibVersion(int*) { return kNoLibrary; }
int USBIO_GetIdNr(int*) { return kNoLibrary; }
int USBIO_GetErrorString(int*) { return kNoLibrary; }
int USBIO_WriteAndRead(int*) { return kNoLibrary; }
