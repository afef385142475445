/*
 * Tables that name the I/O methods of the Modbus classes, one table for each class. The prefix of
 * a name tells the level at which the class stands: masters have agent methods, slaves and servers
 * rack methods, and modules card methods. Each table ends in an empty entry, so new rows belong
 * before it.
 */
#include "drivers/method_table.h"

// `constinit` makes the compiler reject an entry that is not a constant expression. The tables are
// therefore complete before any dynamic initialization runs, whatever the order of the translation
// units.
constinit const orv_sMethodBinding orv_gModbus_TCP_Slave_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

// The card tables have no Close entry, unlike those of racks and agents.
constinit const orv_sMethodBinding orv_gModbus_Module_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_ModuleReadWrite_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_Master_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {"IoAgentClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gModbus_TCP_Server_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gModbus_TCP_ServerModule_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Slave_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Module_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Master_IoMethods[] = {
    {"IoAgentInit", nullptr}, {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr}, {"IoAgentClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_Server_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gModbus_RTU_ServerModule_IoMethods[] = {
    {"IoCardInit", nullptr},
    {"IoCardRead", nullptr},
    {"IoCardWrite", nullptr},
    {},
};
