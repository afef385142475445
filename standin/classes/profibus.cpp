/*
 * Describes the PROFIBUS bodies to the class registry, attribute by attribute. The templates build
 * on each other: define_unit adds what agents, racks and cards share, define_master, define_rack
 * and define_single_type add what their group shares, and the plain functions chain on what a
 * single class has besides. Each template returns a reference to the definition, which makes that
 * chaining possible. The ORV_ macros take a bare member name and look it up in whatever Body means
 * at that place, so a function that uses them needs a template parameter or an alias of that name.
 */
#include "standin/classes/profibus.h"

#include "drivers/method_table.h"

namespace standin {
namespace {

/// Defines the class of an agent, rack or card, with the attributes that they all have.
template <class Body>
ClassDefinition& define_unit(Classes& classes, std::string name, orv_tCid cid, const orv_sMethodBinding* methods) {
  // A single-type module has narrow ones.
  constexpr bool kIsWide = sizeof(Body::Process) == sizeof(orv_tIoProcessMask);
  // Both arms of each choice are compiled for every Body, so even a narrow Process has to be a
  // valid argument of ORV_MASK. The width of Process decides for Status too: where Process is
  // narrow, Status is listed as a plain member as well.
  return classes.define<Body>(std::move(name), cid)
      .with({ORV_MEMBER(Description), kIsWide ? ORV_MASK(Process) : ORV_MEMBER(Process), ORV_MEMBER(ThreadObject),
             kIsWide ? ORV_STATUS(Status) : ORV_MEMBER(Status)})
      .driven_by(methods);
}

// Adds the bus parameters to a unit. BusNumber gets its starting value here and not in the
// callers, so a further master class has it without doing anything. Its struct needs all the
// members listed, or it does not compile.
template <class Body>
ClassDefinition& define_master(Classes& classes, std::string name, orv_tCid cid, const orv_sMethodBinding* methods) {
  return define_unit<Body>(classes, std::move(name), cid, methods)
      .with({ORV_MEMBER(DisableBus), ORV_MEMBER(NumberSlaves), ORV_MEMBER(BusNumber), ORV_MEMBER(Diag)})
      .with({ORV_MEMBER(BaudRate), ORV_MEMBER(StallTime), ORV_MEMBER(Tsl), ORV_MEMBER(MinTsdr), ORV_MEMBER(MaxTsdr),
             ORV_MEMBER(Tqui), ORV_MEMBER(Tset), ORV_MEMBER(Ttr), ORV_MEMBER(G), ORV_MEMBER(Hsa),
             ORV_MEMBER(MaxRetryLimit), ORV_MEMBER(BpFlag), ORV_MEMBER(MinSlaveInterval), ORV_MEMBER(PollTimeout),
             ORV_MEMBER(DataControlTime)})
      .initially(&Body::BusNumber, 1);
}

void define_masters(Classes& classes) {
  // Struct, name, identity and method table are separate arguments, and the compiler does not
  // check that they belong to the same class.
  define_master<orv_sClass_Pb_Hilscher>(classes, "Pb_Hilscher", orv_eClass_Pb_Hilscher, orv_gPb_Hilscher_IoMethods);

  using Body = orv_sClass_Pb_Profiboard;
  define_master<Body>(classes, "Pb_Profiboard", orv_eClass_Pb_Profiboard, orv_gPb_Profiboard_IoMethods)
      .with({ORV_MEMBER(SlaveAddress), ORV_MEMBER(MaxNumberSlaves), ORV_MEMBER(MaxSlaveOutputLen),
             ORV_MEMBER(MaxSlaveInputLen), ORV_MEMBER(MaxSlaveDiagLen)});
}

// Serves both Pb_DP_Slave and Pb_FDL_SAP, so an attribute added here has to exist in both structs.
template <class Body>
ClassDefinition& define_rack(Classes& classes, std::string name, orv_tCid cid, const orv_sMethodBinding* methods) {
  return define_unit<Body>(classes, std::move(name), cid, methods)
      .with({ORV_MEMBER(Specification), ORV_MEMBER(DataSheet), ORV_MEMBER(SlaveAddress), ORV_MEMBER(ByteOrdering),
             ORV_MEMBER(FloatRepresentation), ORV_MEMBER(StallAction), ORV_MEMBER(DisableSlave), ORV_MEMBER(ErrorCount),
             ORV_MEMBER(ErrorSoftLimit), ORV_MEMBER(ErrorHardLimit), ORV_MEMBER(NumberModules)});
}

void define_slave(Classes& classes) {
  using Body = orv_sClass_Pb_DP_Slave;
  // Of the lengths listed here only ConfigDataLen gets a starting value; PrmUserDataLen and
  // SlaveUserDataLen start as zero, which means no data.
  define_rack<Body>(classes, "Pb_DP_Slave", orv_eClass_Pb_DP_Slave, orv_gPb_DP_Slave_IoMethods)
      .with({ORV_MEMBER(GSDfile), ORV_MEMBER(VendorName), ORV_MEMBER(ModelName), ORV_MEMBER(Revision),
             ORV_MEMBER(HardwareRelease), ORV_MEMBER(SoftwareRelease)})
      .with({ORV_MEMBER(PNOIdent), ORV_MEMBER(GroupIdent), ORV_MEMBER(WdFact1), ORV_MEMBER(WdFact2),
             ORV_MEMBER(StartupTime), ORV_MEMBER(PrmUserDataLen), ORV_MEMBER(PrmUserData), ORV_MEMBER(AutoConfigure),
             ORV_MEMBER(ConfigDataLen), ORV_MEMBER(ConfigData), ORV_MEMBER(SlaveUserDataLen),
             ORV_MEMBER(SlaveUserData)})
      .with({ORV_MEMBER(BytesOfInput), ORV_MEMBER(BytesOfOutput), ORV_MEMBER(BytesOfDiag), ORV_MEMBER(OffsetInputs),
             ORV_MEMBER(OffsetOutputs), ORV_MEMBER(Inputs), ORV_MEMBER(Outputs), ORV_MEMBER(Diag),
             ORV_MASK(StationStatus1), ORV_MASK(StationStatus2), ORV_MASK(StationStatus3)})
      .initially(&Body::ConfigDataLen, 2);
}

void define_repeater(Classes& classes) {
  {
    using Body = orv_sClass_Siemens_DR_SegmStatus;
    // Has no driven_by, as it is a record without I/O methods of its own.
    classes.define<Body>("Siemens_DR_SegmStatus", orv_eClass_Siemens_DR_SegmStatus)
        .with({ORV_MEMBER(SlotNr), ORV_BOOLEAN(LineDiag), ORV_BOOLEAN(TopologyON), ORV_BOOLEAN(SegmentON),
               ORV_MEMBER(FaultRate), ORV_MEMBER(SlaveX), ORV_MEMBER(SlaveY), ORV_MEMBER(X_Dist), ORV_MEMBER(Y_Dist),
               ORV_MEMBER(DR_Dist), ORV_MASK(ErrCause)});
  }
  {
    using Body = orv_sClass_Siemens_DiagRepeater;
    // Does not go through define_unit, although it has I/O methods: the list names Super in place
    // of Description, Process, ThreadObject and Status. A change to define_unit therefore does not
    // change this list.
    classes.define<Body>("Siemens_DiagRepeater", orv_eClass_Siemens_DiagRepeater)
        .with({ORV_MEMBER(Super), ORV_MEMBER(DP1), ORV_MEMBER(DP2), ORV_MEMBER(DP3), ORV_MEMBER(PG)})
        .driven_by(orv_gSiemens_DiagRepeater_IoMethods);
  }
}

void define_module(Classes& classes) {
  using Body = orv_sClass_Pb_Module;
  define_unit<Body>(classes, "Pb_Module", orv_eClass_Pb_Module, orv_gPb_Module_IoMethods)
      .with({ORV_MEMBER(Specification), ORV_MEMBER(ModuleName), ORV_MEMBER(DataSheet)});
}

template <class Body>
ClassDefinition& define_single_type(Classes& classes, std::string name, orv_tCid cid,
                                    const orv_sMethodBinding* methods) {
  // A reference and not a copy, because the calls below have to extend the very definition that
  // define_unit returned.
  ClassDefinition& module =
      define_unit<Body>(classes, std::move(name), cid, methods).with({ORV_MEMBER(NumberOfChannels)});

  // The struct's members choose the attributes, so callers pass no flag. As Body is a template
  // parameter, a missing member makes the requires expression false instead of stopping the
  // compiler. A struct without BytesPerChannel must then have Orientation and both InvMask
  // members.
  if constexpr (requires { &Body::BytesPerChannel; }) {
    module.with({ORV_MEMBER(NumberRepresentation), ORV_MEMBER(BytesPerChannel)});
  } else {
    module.with({ORV_MEMBER(Orientation), ORV_MEMBER(InvMask1), ORV_MEMBER(InvMask2)});
  }

  // Independent of the choice above, so the two tests cover four combinations. Inputs are tested
  // first: a struct with both offsets would get only the input pair.
  if constexpr (requires { &Body::OffsetInputs; }) {
    return module.with({ORV_MEMBER(BytesOfInput), ORV_MEMBER(OffsetInputs)});
  } else {
    return module.with({ORV_MEMBER(BytesOfOutput), ORV_MEMBER(OffsetOutputs)});
  }
}

void define_single_type_modules(Classes& classes) {
  // These four need nothing beyond the shared attributes; the two blocks below chain on masks and
  // values that only their own struct has.
  define_single_type<orv_sClass_Pb_Ai>(classes, "Pb_Ai", orv_eClass_Pb_Ai, orv_gPb_Ai_IoMethods);
  define_single_type<orv_sClass_Pb_Ao>(classes, "Pb_Ao", orv_eClass_Pb_Ao, orv_gPb_Ao_IoMethods);
  define_single_type<orv_sClass_Pb_Ii>(classes, "Pb_Ii", orv_eClass_Pb_Ii, orv_gPb_Ii_IoMethods);
  define_single_type<orv_sClass_Pb_Io>(classes, "Pb_Io", orv_eClass_Pb_Io, orv_gPb_Io_IoMethods);
  {
    using Body = orv_sClass_Pb_Di;
    define_single_type<Body>(classes, "Pb_Di", orv_eClass_Pb_Di, orv_gPb_Di_IoMethods)
        .with({ORV_MEMBER(ConvMask1), ORV_MEMBER(ConvMask2)});
  }
  {
    using Body = orv_sClass_Pb_Do;
    define_single_type<Body>(classes, "Pb_Do", orv_eClass_Pb_Do, orv_gPb_Do_IoMethods)
        .with({ORV_MEMBER(TestMask1), ORV_MEMBER(TestMask2), ORV_MEMBER(TestValue1), ORV_MEMBER(TestValue2),
               ORV_MEMBER(FixedOutValue1), ORV_MEMBER(FixedOutValue2)});
  }
}

void define_fdl(Classes& classes) {
  {
    using Body = orv_sClass_Pb_FDL_SAP;
    // Takes the rack attributes, and with them SlaveAddress, StallAction and the error limits.
    define_rack<Body>(classes, "Pb_FDL_SAP", orv_eClass_Pb_FDL_SAP, orv_gPb_FDL_SAP_IoMethods)
        .with({ORV_MEMBER(SAP_Nr), ORV_BOOLEAN(Responder)});
  }
  {
    using Body = orv_sClass_Pb_FDL_DataTransfer;
    // Starts from define_unit and not from define_rack, so it has no error counter or limits.
    define_unit<Body>(classes, "Pb_FDL_DataTransfer", orv_eClass_Pb_FDL_DataTransfer,
                      orv_gPb_FDL_DataTransfer_IoMethods)
        .with({ORV_MEMBER(Specification), ORV_MEMBER(DestSAP), ORV_MEMBER(Type), ORV_MEMBER(Result),
               ORV_BOOLEAN(SendReq), ORV_MEMBER(DataSheet)});
  }
}

}  // namespace

// Every step adds to the same registry, and each class belongs to one step. A class added within a
// step needs no change here.
void define_profibus_classes(Classes& classes) {
  define_masters(classes);
  define_slave(classes);
  define_repeater(classes);
  define_module(classes);
  define_single_type_modules(classes);
  define_fdl(classes);
}

}  // namespace standin
