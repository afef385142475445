/*
 * Describes the PROFINET bodies to the class registry: controller, device and module with a table
 * of I/O methods, alarm and write request as records without one. No template holds the common
 * attributes here, so Description, Process, ThreadObject and Status are spelled out in each of the
 * three driven classes, and a change to them has to be made three times. None of the classes sets
 * a starting value through initially.
 */
#include "standin/classes/profinet.h"

#include "drivers/method_table.h"

namespace standin {
namespace {

void define_controller(Classes& classes) {
  using Body = orv_sClass_PnControllerSoftingPNAK;
  // Process is listed as a mask and Status as a status without a test of their width, unlike in
  // the PROFIBUS units.
  classes.define<Body>("PnControllerSoftingPNAK", orv_eClass_PnControllerSoftingPNAK)
      .with({ORV_MEMBER(Description), ORV_MEMBER(EthernetDevice), ORV_MASK(Process), ORV_MEMBER(ThreadObject),
             ORV_STATUS(Status)})
      .driven_by(orv_gPnControllerSoftingPNAK_IoMethods);
}

void define_alarm(Classes& classes) {
  using Body = orv_sClass_PnAlarm;
  classes.define<Body>("PnAlarm", orv_eClass_PnAlarm)
      .with({ORV_MEMBER(Type), ORV_MEMBER(Prio), ORV_MEMBER(Remaining), ORV_MEMBER(SlotNumber),
             ORV_MEMBER(SubslotNumber), ORV_MEMBER(ModuleIdentNumber), ORV_MEMBER(SubmoduleIdentNumber),
             ORV_MEMBER(Specifier), ORV_MEMBER(ManuSpecLength), ORV_MEMBER(Data)});
}

void define_write_request(Classes& classes) {
  using Body = orv_sClass_PnWriteReq;
  classes.define<Body>("PnWriteReq", orv_eClass_PnWriteReq)
      .with({ORV_MEMBER(Api), ORV_MEMBER(SlotNumber), ORV_MEMBER(SubslotNumber), ORV_MEMBER(Index), ORV_MEMBER(Length),
             ORV_MEMBER(Data), ORV_BOOLEAN(SendReq)});
}

void define_device(Classes& classes) {
  using Body = orv_sClass_PnDevice;
  classes.define<Body>("PnDevice", orv_eClass_PnDevice)
      .with({ORV_MEMBER(Description), ORV_MEMBER(Specification), ORV_MEMBER(DataSheet), ORV_MEMBER(GSDMLfile),
             ORV_STATUS(Status), ORV_MASK(Process), ORV_MEMBER(ThreadObject), ORV_MEMBER(StallAction),
             ORV_MEMBER(StartupTime), ORV_MEMBER(ErrorCount), ORV_MEMBER(ErrorSoftLimit), ORV_MEMBER(ErrorHardLimit)})
      .with({ORV_MEMBER(State), ORV_MEMBER(NoDiffModules), ORV_MEMBER(ErrSlotNumber), ORV_MEMBER(ErrModuleState),
             ORV_MEMBER(PhysIdentNumber), ORV_MEMBER(ByteOrdering), ORV_MEMBER(FloatRepresentation), ORV_MEMBER(Alarm),
             ORV_MEMBER(WriteReq)})
      .driven_by(orv_gPnDevice_IoMethods);
}

// The PROFIBUS definitions have a function of the same name and signature. The unnamed namespace
// keeps the two apart when the program is linked.
void define_module(Classes& classes) {
  using Body = orv_sClass_PnModule;
  classes.define<Body>("PnModule", orv_eClass_PnModule)
      .with({ORV_MEMBER(Description), ORV_MEMBER(Specification), ORV_MEMBER(ModuleName), ORV_MEMBER(Slot),
             ORV_MASK(Process), ORV_MEMBER(ThreadObject), ORV_STATUS(Status), ORV_MEMBER(DataSheet)})
      .driven_by(orv_gPnModule_IoMethods);
}

}  // namespace

void define_profinet_classes(Classes& classes) {
  define_controller(classes);
  // The two records come before PnDevice, which has an Alarm and a WriteReq attribute.
  define_alarm(classes);
  define_write_request(classes);
  define_device(classes);
  define_module(classes);
}

}  // namespace standin
