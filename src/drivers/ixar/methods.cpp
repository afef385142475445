#include "drivers/method_table.h"

constinit const orv_sMethodBinding orv_gRack_IXAR_IoMethods[] = {
    {"IoRackInit", nullptr},
    {"IoRackSwap", nullptr},
    {"IoRackClose", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_AimX_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_AomX_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_Di_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_Do_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardWrite", nullptr}, {"IoCardSwap", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gIxar_Co_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gIxar_RemoteRack_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackSwap", nullptr},  {"IoRackClose", nullptr},
    {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gIxar_PIDmX_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gIxar_MIOmX_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardClose", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gDi_GFY7_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gDo_RSGE58_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gAo_RSKT6_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gAo_KT7mX_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gAi_RSKN58_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gAi_KN58mX_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gCo_GL57WE_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gCo_ZE6mX_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardClose", nullptr},
    {"IoCardRead", nullptr},
    {},
};
