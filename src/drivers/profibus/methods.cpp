/*
 * Defines method tables for the Profibus classes in which every method name is paired with a null
 * pointer, so a lookup finds the name but no function behind it. An empty entry closes each table,
 * so a new method has to go in before it. Tables of the same names, bound to real functions, stand
 * in `module.cpp`, `repeater.cpp` and `single_type.cpp`; a program can link just one definition of
 * each, so this file takes the place of those and cannot join them.
 */
#include "drivers/method_table.h"

constinit const orv_sMethodBinding orv_gSiemens_DiagRepeater_IoMethods[] = {
    {"IoRackRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Profiboard_IoMethods[] = {
    {"IoAgentInit", nullptr},  {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr},
    {"IoAgentClose", nullptr}, {"IoAgentSwap", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPb_Hilscher_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {"IoAgentClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPb_DP_Slave_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPb_Module_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {"IoCardClose", nullptr}, {},
};

// The names match those of the bound table: an input card lists no `IoCardWrite`, and an output
// card no `IoCardRead`.
constinit const orv_sMethodBinding orv_gPb_Di_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Do_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardWrite", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Ai_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Ao_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardWrite", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Ii_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_Io_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardWrite", nullptr},
    {"IoCardClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_FDL_SAP_IoMethods[] = {
    {"IoRackInit", nullptr},
    {"IoRackClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gPb_FDL_DataTransfer_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {"IoCardClose", nullptr}, {},
};
