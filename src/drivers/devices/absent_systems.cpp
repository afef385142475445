// The I/O systems that this build does not contain. A configuration that names one is refused at Init.
#include "base/codes.h"
#include "drivers/method_table.h"

namespace {

// None of the three refusals looks at its arguments, so they create no local data and leave
// nothing to release. They differ only in signature: a table must name the one that matches its
// level, agent, rack or card.
orv_tStatus no_agent(io_tCtx, io_sAgent*) { return IO__RELEASEBUILD; }
orv_tStatus no_rack(io_tCtx, io_sAgent*, io_sRack*) { return IO__RELEASEBUILD; }
orv_tStatus no_card(io_tCtx, io_sAgent*, io_sRack*, io_sCard*) { return IO__RELEASEBUILD; }

/// For the modules that leave the refusal to the object above them.
orv_tStatus idle_card(io_tCtx, io_sAgent*, io_sRack*, io_sCard*) { return IO__SUCCESS; }

}  // namespace

// The empty entry closes the table, so a new binding goes before it.
constinit const orv_sMethodBinding orv_gEpl_MN_IoMethods[] = {
    {"IoAgentInit", no_agent}, {"IoAgentClose", no_agent}, {"IoAgentRead", no_agent}, {"IoAgentWrite", no_agent}, {},
};

// These succeed without touching the card, so a module's successful Init does not mean that its
// I/O works.
constinit const orv_sMethodBinding orv_gEpl_Module_IoMethods[] = {
    {"IoCardInit", idle_card}, {"IoCardRead", idle_card}, {"IoCardWrite", idle_card}, {"IoCardClose", idle_card}, {},
};

// The refusal comes at rack level here, so nothing in this table refuses the agent above.
constinit const orv_sMethodBinding orv_gEpl_CNServer_IoMethods[] = {
    {"IoRackInit", no_rack}, {"IoRackClose", no_rack}, {"IoRackRead", no_rack}, {"IoRackWrite", no_rack}, {},
};

constinit const orv_sMethodBinding orv_gEpl_CNServerModule_IoMethods[] = {
    {"IoCardInit", idle_card}, {"IoCardRead", idle_card}, {"IoCardWrite", idle_card}, {"IoCardClose", idle_card}, {},
};

constinit const orv_sMethodBinding orv_gHilscher_cifX_Master_IoMethods[] = {
    {"IoAgentInit", no_agent}, {"IoAgentClose", no_agent}, {"IoAgentRead", no_agent}, {"IoAgentWrite", no_agent}, {},
};

// Read and Write are not bound at all; Init already refuses the card.
constinit const orv_sMethodBinding orv_gHilscher_cifX_Module_IoMethods[] = {
    {"IoCardInit", no_card},
    {"IoCardClose", no_card},
    {},
};

constinit const orv_sMethodBinding orv_gHilscher_cifX_PnController_IoMethods[] = {
    {"IoAgentInit", no_agent}, {"IoAgentClose", no_agent}, {"IoAgentRead", no_agent}, {"IoAgentWrite", no_agent}, {},
};

constinit const orv_sMethodBinding orv_gNodave_PLC_IoMethods[] = {
    {"IoRackInit", no_rack}, {"IoRackRead", no_rack}, {"IoRackWrite", no_rack}, {"IoRackClose", no_rack}, {},
};

// There is no Close entry. The refused Init has set up nothing that a Close would have to undo.
constinit const orv_sMethodBinding orv_gNodave_Transaction_IoMethods[] = {
    {"IoCardInit", no_card},
    {"IoCardRead", no_card},
    {"IoCardWrite", no_card},
    {},
};

constinit const orv_sMethodBinding orv_gPiFace_Digital_IoMethods[] = {
    {"IoCardInit", no_card}, {"IoCardClose", no_card}, {"IoCardRead", no_card}, {"IoCardWrite", no_card}, {},
};

// As an agent, this one is refused at Init like the others, but it binds neither Read nor Write.
constinit const orv_sMethodBinding orv_gUSB_Agent_IoMethods[] = {
    {"IoAgentInit", no_agent},
    {"IoAgentClose", no_agent},
    {},
};

constinit const orv_sMethodBinding orv_gVelleman_K8055_Board_IoMethods[] = {
    {"IoCardInit", no_card}, {"IoCardClose", no_card}, {"IoCardRead", no_card}, {"IoCardWrite", no_card}, {},
};
