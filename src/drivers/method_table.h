// The method list of every class in the base table. Each is defined by its driver.
#pragma once

#include "io/methods.h"

// A const object at namespace scope has internal linkage by default, so a file that defines one of
// these tables has to see its extern declaration first. Otherwise the table stays private to that
// file, and references from elsewhere fail to link.
extern const orv_sMethodBinding orv_gNode_IoMethods[];

// Modbus
extern const orv_sMethodBinding orv_gModbus_TCP_Slave_IoMethods[];
// The bounds are left open here, so sizeof cannot give the number of entries to a user of this
// header. The end has to be found in the data: the tables of Ixar_RemoteRack and Ixar_PIDmX close
// with an empty entry, which must stay last when a method is added.
extern const orv_sMethodBinding orv_gModbus_Module_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_ModuleReadWrite_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_Master_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_TCP_Server_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_TCP_ServerModule_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_RTU_Slave_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_RTU_Module_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_RTU_Master_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_RTU_Server_IoMethods[];
extern const orv_sMethodBinding orv_gModbus_RTU_ServerModule_IoMethods[];

// PROFIBUS
extern const orv_sMethodBinding orv_gSiemens_DiagRepeater_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Profiboard_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Hilscher_IoMethods[];
extern const orv_sMethodBinding orv_gPb_DP_Slave_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Module_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Di_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Do_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Ai_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Ao_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Ii_IoMethods[];
extern const orv_sMethodBinding orv_gPb_Io_IoMethods[];
extern const orv_sMethodBinding orv_gPb_FDL_SAP_IoMethods[];
extern const orv_sMethodBinding orv_gPb_FDL_DataTransfer_IoMethods[];

// PROFINET
extern const orv_sMethodBinding orv_gPnControllerSoftingPNAK_IoMethods[];
extern const orv_sMethodBinding orv_gPnDevice_IoMethods[];
extern const orv_sMethodBinding orv_gPnModule_IoMethods[];

// Ixar racks and cards
extern const orv_sMethodBinding orv_gRack_IXAR_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_AimX_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_AomX_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_Di_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_Do_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_Co_IoMethods[];
// Init, swap, close, read and write are bound here. Read and write use the rack's local record
// without testing for it, so they need an earlier successful init or swap; swap creates the record
// itself if there is none. Close drops the record, and the socket with it.
extern const orv_sMethodBinding orv_gIxar_RemoteRack_IoMethods[];
// Init, close, read and write are bound here, each an instance of a card template over the
// driver's own record. Init fails unless the card's PidXCon leads to a PidX object. Read has to
// precede write in a scan: write sends nothing unless the last read got both the command and the
// status word.
extern const orv_sMethodBinding orv_gIxar_PIDmX_IoMethods[];
extern const orv_sMethodBinding orv_gIxar_MIOmX_IoMethods[];
extern const orv_sMethodBinding orv_gDi_GFY7_IoMethods[];
extern const orv_sMethodBinding orv_gDo_RSGE58_IoMethods[];
extern const orv_sMethodBinding orv_gAo_RSKT6_IoMethods[];
extern const orv_sMethodBinding orv_gAo_KT7mX_IoMethods[];
extern const orv_sMethodBinding orv_gAi_RSKN58_IoMethods[];
extern const orv_sMethodBinding orv_gAi_KN58mX_IoMethods[];
extern const orv_sMethodBinding orv_gCo_GL57WE_IoMethods[];
extern const orv_sMethodBinding orv_gCo_ZE6mX_IoMethods[];

// Small boards, Linux devices, and I/O systems that this build leaves out
extern const orv_sMethodBinding orv_gMotionControl_USB_IoMethods[];
// A declaration by itself needs no definition. The linker asks for a table only once something
// refers to it, so a name that differs between here and its driver shows up at link time, not when
// this header is compiled.
extern const orv_sMethodBinding orv_gMotionControl_USBIO_IoMethods[];
extern const orv_sMethodBinding orv_gArduino_Uno_IoMethods[];
extern const orv_sMethodBinding orv_gGPIO_IoMethods[];
extern const orv_sMethodBinding orv_gGPIO_Module_IoMethods[];
extern const orv_sMethodBinding orv_gOneWire_AiDevice_IoMethods[];
extern const orv_sMethodBinding orv_gOneWire_AoDevice_IoMethods[];
extern const orv_sMethodBinding orv_gMaxim_DS18B20_IoMethods[];
extern const orv_sMethodBinding orv_gUSB_Agent_IoMethods[];
extern const orv_sMethodBinding orv_gVelleman_K8055_Board_IoMethods[];
extern const orv_sMethodBinding orv_gHilscher_cifX_PnController_IoMethods[];
extern const orv_sMethodBinding orv_gHilscher_cifX_Master_IoMethods[];
extern const orv_sMethodBinding orv_gHilscher_cifX_Module_IoMethods[];
extern const orv_sMethodBinding orv_gUSB_Joystick_IoMethods[];
extern const orv_sMethodBinding orv_gUDP_IO_IoMethods[];
extern const orv_sMethodBinding orv_gSPI_Slave_IoMethods[];
extern const orv_sMethodBinding orv_gNodave_PLC_IoMethods[];
extern const orv_sMethodBinding orv_gNodave_Transaction_IoMethods[];
extern const orv_sMethodBinding orv_gEpl_MN_IoMethods[];
extern const orv_sMethodBinding orv_gEpl_Module_IoMethods[];
extern const orv_sMethodBinding orv_gEpl_CNServer_IoMethods[];
extern const orv_sMethodBinding orv_gEpl_CNServerModule_IoMethods[];
extern const orv_sMethodBinding orv_gPiFace_Digital_IoMethods[];
extern const orv_sMethodBinding orv_gGertboard_IoMethods[];
