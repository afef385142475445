#include "examples/tank/plant.h"

#include "examples/tank/objects.h"

namespace tank {
namespace {

void describe_threads(standin::Description& plant) {
  plant.add<orv_sClass_PlcProcess>("Node-Plc")->SubscriptionInterval = 1;

  const auto control = plant.add<orv_sClass_PlcThread>("Node-Plc-Control", {.oix = kControlThread.oix});
  control->ScanTime = 0.01F;
  control->Prio = 20;
  plant.add<orv_sClass_CycleSup>("Node-Plc-Control-Watchdog")->MaxDelay = 0.05F;

  const auto simulation = plant.add<orv_sClass_PlcThread>("Node-Plc-Simulation", {.oix = kSimulationThread.oix});
  simulation->ScanTime = 0.05F;
  simulation->Prio = 10;
}

void describe_tank(standin::Description& plant) {
  using Body = Pulse;
  plant.classes.define<Body>("Pulse", kPulseClass)
      .with({ORV_BOOLEAN(Active)})
      .with(standin::timer_attributes(offsetof(Body, Timer)));

  plant.add<orv_sPlantHier>("Tank");
  plant.add<orv_sClass_Av>("Tank-Level", {.oix = kLevel.oix})->InitialValue = 45;
  plant.add<orv_sClass_Av>("Tank-LowLimit", {.oix = kLowLimit.oix})->InitialValue = 40;
  plant.add<orv_sClass_Av>("Tank-HighLimit", {.oix = kHighLimit.oix})->InitialValue = 60;
  plant.add<orv_sClass_Dv>("Tank-Pump", {.oix = kPump.oix});
  plant.add<Pulse>("Tank-PumpRest", {.oix = kPumpRest.oix})->Timer.TimerTime = 2;
}

}  // namespace

void describe(standin::Description& plant) {
  describe_threads(plant);
  describe_tank(plant);
}

}  // namespace tank
