/*
 * Names the calls of an agent, a rack and a card in three constant-initialized tables, where each
 * name is paired with a null pointer and an empty entry comes last.
 */
#include "drivers/method_table.h"

constinit const orv_sMethodBinding orv_gPnControllerSoftingPNAK_IoMethods[] = {
    {"IoAgentInit", nullptr},  {"IoAgentRead", nullptr}, {"IoAgentWrite", nullptr},
    {"IoAgentClose", nullptr}, {"IoAgentSwap", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPnDevice_IoMethods[] = {
    {"IoRackInit", nullptr}, {"IoRackRead", nullptr}, {"IoRackWrite", nullptr}, {"IoRackClose", nullptr}, {},
};

constinit const orv_sMethodBinding orv_gPnModule_IoMethods[] = {
    {"IoCardInit", nullptr}, {"IoCardRead", nullptr}, {"IoCardWrite", nullptr}, {"IoCardClose", nullptr}, {},
};
