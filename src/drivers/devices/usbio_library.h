// The entry points of the USB-IO board's library. Each returns 0 or another `orv_eMotionControl_StatusEnum`.
// Which library answers is settled by the linker: by default usbio_dummy_functions.cpp, which finds no board.
#pragma once

extern "C" {

/// Opens the next board that is not yet open.
int USBIO_Open(int* Handle);
int USBIO_Close(int* Handle);
int USBIO_GetSerialNr(int* Handle, unsigned int* Serial);
int USBIO_SoftReset(int* Handle);

/// `Port` is 1, 2 or 3; `Value` has a bit for each of its inputs.
int USBIO_ConfigDIO(int* Handle, int Port, int Value);
/// `Value` is the number of analog inputs, counted from the first.
int USBIO_ConfigAI(int* Handle, int Value);
/// `Value` has bit 0 for output 1 and bit 1 for output 2.
int USBIO_ConfigAO(int* Handle, int Value);
int USBIO_ConfigCounter(int* Handle, int Value);
/// `TimeOut` is in milliseconds. The two arrays have an element for each port.
int USBIO_ConfigWatchdog(int* Handle, int Active, int TimeOut, int Reset, unsigned char* PortMask, unsigned char* Port,
                         int AOfunction);

int USBIO_ReadDI(int* Handle, int Port, int* Value);
/// `Channel` is 1 to 8.
int USBIO_ReadADVal(int* Handle, int Channel, int* Value);
int USBIO_ReadCounter(int* Handle, unsigned int* Value, int* Overflow);
int USBIO_WriteDO(int* Handle, int Port, int Value);
/// `Channel` is 1 or 2; `Value` is 0 to 5 volts.
int USBIO_WriteAO(int* Handle, int Channel, float Value);

// The driver calls none of these, so they are declared with their handle alone.
int USBIO_IsConnected(int* Handle);
int USBIO_ReadChannelDI(int* Handle);
int USBIO_ReadAI(int* Handle);
int USBIO_ReadAllAI(int* Handle);
int USBIO_ReadAllADVal(int* Handle);
int USBIO_ReadUART(int* Handle);
int USBIO_WriteChannelDO(int* Handle);
int USBIO_WritePWM(int* Handle);
int USBIO_WriteLowFreq(int* Handle);
int USBIO_WriteUART(int* Handle);
int USBIO_WriteLED(int* Handle);
int USBIO_ConfigPWM(int* Handle);
int USBIO_ConfigUART(int* Handle);
int USBIO_SetIdNr(int* Handle);
int USBIO_ResetWatchdog(int* Handle);
int USBIO_GetStatus(int* Handle);
int USBIO_GetFirmwareVersion(int* Handle);
int USBIO_GetHardwareVersion(int* Handle);
int USBIO_GetLibVersion(int* Handle);
int USBIO_GetIdNr(int* Handle);
int USBIO_GetErrorString(int* Handle);
int USBIO_WriteAndRead(int* Handle);

}  // extern "C"
