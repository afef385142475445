#include "drivers/method_table.h"

constinit const orv_sMethodBinding orv_gMotionControl_USB_IoMethods[] = {
    {"IoRackInit", nullptr},
    {"IoRackClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gMotionControl_USBIO_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gArduino_Uno_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gGPIO_IoMethods[] = {
    {"IoRackInit", nullptr},
    {"IoRackClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gGPIO_Module_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gOneWire_AiDevice_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gOneWire_AoDevice_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gMaxim_DS18B20_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gUSB_Agent_IoMethods[] = {
    {"IoAgentInit", nullptr},
    {"IoAgentClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gVelleman_K8055_Board_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gHilscher_cifX_PnController_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentClose", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gHilscher_cifX_Master_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentClose", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gHilscher_cifX_Module_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gUSB_Joystick_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gUDP_IO_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gSPI_Slave_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gNodave_PLC_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gNodave_Transaction_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gEpl_MN_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentClose", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gEpl_Module_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {"IoCardClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gEpl_CNServer_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackClose", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gEpl_CNServerModule_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {"IoCardClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPiFace_Digital_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gGertboard_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};
