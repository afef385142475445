// The definitions of the classes whose bodies are in src/classes.

#include "classes/areas.h"
#include "classes/channels.h"
#include "classes/supervision.h"
#include "io/io.h"
#include "standin/class_definition.h"

namespace standin {
namespace {

using Attributes = std::vector<Attribute>;

// Each block calls the struct it describes `Body`, because the ORV_ macros are given only a
// member's name and find the struct through that alias. The braces let the next block use the
// alias again. ORV_BOOLEAN, ORV_MASK and ORV_STATUS are for members whose C++ type alone would not
// say what they are.
void define_database_classes(Classes& classes) {
  {
    using Body = orv_sClassDef;
    classes.define<Body>("ClassDef", orv_eClass_ClassDef)
        .with({ORV_MEMBER(Editor), ORV_MEMBER(Method), ORV_MASK(Flags), ORV_MEMBER(NumOfObjBodies),
               ORV_MEMBER(PopEditor)});
  }
  {
    using Body = orv_sMethod;
    classes.define<Body>("Method", orv_eClass_Method).with({ORV_MEMBER(MethodName), ORV_MEMBER(MethodArguments)});
  }
  {
    using Body = orv_sValue;
    classes.define<Body>("Value", orv_eClass_Value).with({ORV_MEMBER(Text), ORV_MEMBER(PgmName), ORV_MEMBER(Value)});
  }
  {
    using Body = orv_sBit;
    // orv_sBit has the same member names as orv_sValue, so a block copied with the wrong alias
    // would still compile and describe the wrong struct.
    classes.define<Body>("Bit", orv_eClass_Bit).with({ORV_MEMBER(Text), ORV_MEMBER(PgmName), ORV_MEMBER(Value)});
  }
  {
    using Body = orv_sPlantHier;
    classes.define<Body>("PlantHier", orv_eClass_PlantHier).with({ORV_MEMBER(Description)});
  }
  {
    using Body = orv_sNodeHier;
    classes.define<Body>("NodeHier", orv_eClass_NodeHier).with({ORV_MEMBER(Description)});
  }
  {
    using Body = orv_sMountObject;
    classes.define<Body>("MountObject", orv_eClass_MountObject).with({ORV_MEMBER(Description), ORV_MEMBER(Object)});
  }
  {
    using Body = orv_s_MountDynObject;
    classes.define<Body>("MountDynObject", orv_eClass_MountDynObject)
        .with({ORV_MEMBER(Description), ORV_MEMBER(Object)});
  }
}

void define_node_classes(Classes& classes) {
  {
    using Body = orv_sNode;
    // ProcStatus is an array of slots for process indices that count from 1:
    // `PlcNode::record_status` writes the status of index 3 into element 2, and `status_of` reads
    // it there. The methods are given by name alone.
    classes.define<Body>("Node", orv_eClass_Node)
        .with({ORV_MEMBER(Description), ORV_MEMBER(SystemTime), ORV_MEMBER(CurrentVersion), ORV_STATUS(SystemStatus),
               ORV_MEMBER(Restarts), ORV_BOOLEAN(EmergBreakTrue), ORV_MEMBER(EmergBreakSelect),
               ORV_MEMBER(RedundancyState), ORV_STATUS(ProcStatus), ORV_MEMBER(ProcObject), ORV_MEMBER(ProcTimeStamp)})
        .method("IoAgentInit")
        .method("IoAgentSwap");
  }
  {
    using Body = orv_sSecurity;
    classes.define<Body>("Security", orv_eClass_Security)
        .with({ORV_MASK(DefaultWebPriv), ORV_MASK(DefaultZvqPriv), ORV_BOOLEAN(ZvqUseOpsysUser),
               ORV_MEMBER(WebSystemGroup)});
  }
  {
    using Body = orv_sClass_IOHandler;
    // The same struct serves `count_signals` as a plain set of counters and `start_signals` as the
    // body of the live object, in which it sets IOReadWriteFlag.
    classes.define<Body>("IOHandler", orv_eClass_IOHandler)
        .with({ORV_MEMBER(CycleTimeBus),
               ORV_MEMBER(CycleTimeSerial),
               ORV_BOOLEAN(IOReadWriteFlag),
               ORV_BOOLEAN(IOSimulFlag),
               ORV_MEMBER(DiCount),
               ORV_MEMBER(DoCount),
               ORV_MEMBER(AiCount),
               ORV_MEMBER(AoCount),
               ORV_MEMBER(AvCount),
               ORV_MEMBER(DvCount),
               ORV_MEMBER(CoCount),
               ORV_MEMBER(IiCount),
               ORV_MEMBER(IoCount),
               ORV_MEMBER(IvCount),
               ORV_MEMBER(ATvCount),
               ORV_MEMBER(DTvCount),
               ORV_MEMBER(SvCount),
               ORV_MEMBER(BiCount),
               ORV_MEMBER(BoCount),
               ORV_MEMBER(BiSize),
               ORV_MEMBER(BoSize),
               ORV_BOOLEAN(CardErrorSoftLimit),
               ORV_BOOLEAN(CardErrorHardLimit),
               ORV_MEMBER(ErrorSoftLimitObject),
               ORV_MEMBER(ErrorHardLimitObject)});
  }
}

// Describes a member that points to its value instead of holding it, as a signal's ActualValue
// does. The description gives the type pointed to, `Value`, and carries orv_mAdef_redutransfer.
// `member` is const, so the calls yield altered copies.
template <class Value>
Attribute value_cell(const Attribute& member) {
  const Attribute cell = member.pointing_to<Value>().flagged(orv_mAdef_redutransfer);
  // `pointing_to` is told the C++ type only, so a Boolean has to be given its type by hand; this
  // is the counterpart of ORV_BOOLEAN for an ordinary member.
  return std::is_same_v<Value, orv_tBoolean> ? cell.as(orv_eType_Boolean) : cell;
}

// Gives a signal class the three attributes that most kinds have in common, with ActualValue as a
// cell of type `Value`. It returns the definition itself, so a caller goes on with a further
// `with` for what its class has besides. Co, Bi and Bo are described without an ActualValue and do
// not use it.
template <class Body, class Value>
ClassDefinition& define_signal(Classes& classes, const char* name, orv_tCid cid) {
  return classes.define<Body>(name, cid).with(
      {ORV_MEMBER(Description), value_cell<Value>(ORV_MEMBER(ActualValue)), ORV_MEMBER(ValueIndex)});
}

// For the signals without a SigChanCon, which differ from one another only in the type of their
// value. Of the types used below, only Dv's takes the ORV_BOOLEAN branch.
template <class Value>
void define_value_signal(Classes& classes, const char* name, orv_tCid cid) {
  using Body = orv::ValueSignal<Value>;
  define_signal<Body, Value>(classes, name, cid)
      .with({std::is_same_v<Value, orv_tBoolean> ? ORV_BOOLEAN(InitialValue) : ORV_MEMBER(InitialValue)});
}

// The type given for a signal's value must be the element type of its area in `define_areas`: Ai
// and AiArea both have orv_tFloat32, Di and DiArea both orv_tBoolean. A change to one needs the
// same change to the other, as the signals keep their values in the areas.
void define_signals(Classes& classes) {
  define_value_signal<orv_tFloat32>(classes, "Av", orv_eClass_Av);
  define_value_signal<orv_tBoolean>(classes, "Dv", orv_eClass_Dv);
  define_value_signal<orv_tInt32>(classes, "Iv", orv_eClass_Iv);
  define_value_signal<orv_tTime>(classes, "ATv", orv_eClass_ATv);
  define_value_signal<orv_tDeltaTime>(classes, "DTv", orv_eClass_DTv);
  define_value_signal<orv_tString80>(classes, "Sv", orv_eClass_Sv);
  {
    using Body = orv_sClass_Ai;
    define_signal<Body, orv_tFloat32>(classes, "Ai", orv_eClass_Ai)
        .with({ORV_MEMBER(SigChanCon), ORV_MEMBER(InitialValue), ORV_MEMBER(SigValue), ORV_MEMBER(RawValue),
               ORV_MEMBER(FilterType), ORV_MEMBER(FilterAttribute)});
  }
  {
    using Body = orv_sClass_Ao;
    define_signal<Body, orv_tFloat32>(classes, "Ao", orv_eClass_Ao)
        .with({ORV_MEMBER(SigChanCon), ORV_MEMBER(InitialValue), ORV_MEMBER(SigValue), ORV_MEMBER(RawValue)});
  }
  {
    using Body = orv_sClass_Di;
    define_signal<Body, orv_tBoolean>(classes, "Di", orv_eClass_Di)
        .with({ORV_MEMBER(SigChanCon), ORV_BOOLEAN(InitialValue), ORV_MEMBER(FilterType), ORV_MEMBER(FilterAttribute)});
  }
  {
    using Body = orv_sClass_Do;
    define_signal<Body, orv_tBoolean>(classes, "Do", orv_eClass_Do)
        .with({ORV_MEMBER(SigChanCon), ORV_BOOLEAN(InitialValue)});
  }
  {
    using Body = orv_sClass_Po;
    // Po has no InitialValue, unlike Do. Its value has to be of the same type as Do's, since
    // `count_signals` adds both kinds into DoCount.
    define_signal<Body, orv_tBoolean>(classes, "Po", orv_eClass_Po)
        .with({ORV_MEMBER(SigChanCon), ORV_MEMBER(PulseLength), ORV_BOOLEAN(PosFlank), ORV_BOOLEAN(PosPulse),
               ORV_BOOLEAN(ResetActualValue)});
  }
  {
    using Body = orv_sClass_Ii;
    define_signal<Body, orv_tInt32>(classes, "Ii", orv_eClass_Ii)
        .with({ORV_MEMBER(SigChanCon), ORV_MEMBER(InitialValue)});
  }
  {
    using Body = orv_sClass_Io;
    define_signal<Body, orv_tInt32>(classes, "Io", orv_eClass_Io)
        .with({ORV_MEMBER(SigChanCon), ORV_MEMBER(InitialValue)});
  }
  {
    using Body = orv_sClass_Co;
    // A Co has two values, RawValue and AbsValue, in place of an ActualValue, so `define_signal`
    // does not fit. Each is a cell of its own, while one ValueIndex serves both and
    // `count_signals` counts the object once in CoCount.
    classes.define<Body>("Co", orv_eClass_Co)
        .with({ORV_MEMBER(Description), ORV_MEMBER(SigChanCon), ORV_MEMBER(ValueIndex),
               value_cell<orv_tInt32>(ORV_MEMBER(RawValue)), value_cell<orv_tInt32>(ORV_MEMBER(AbsValue))});
  }
  {
    using Body = orv_sClass_Bi;
    // No ActualValue is described here, as its type and size are a matter for the subclass:
    // `count_blocks` goes through the subclasses of Bi and Bo and asks each for its own.
    classes.define<Body>("Bi", orv_eClass_Bi)
        .with({ORV_MEMBER(Description), ORV_MEMBER(SigChanCon), ORV_MEMBER(ValueIndex), ORV_MEMBER(Size)});
  }
  {
    using Body = orv_sClass_Bo;
    classes.define<Body>("Bo", orv_eClass_Bo)
        .with({ORV_MEMBER(Description), ORV_MEMBER(SigChanCon), ORV_MEMBER(ValueIndex), ORV_MEMBER(Size)});
  }
}

// The attributes common to the channel classes, except ChanBiBlob and ChanBoBlob, which have an
// AttributeChanCon in place of a SigChanCon and are defined without this.
template <class Body>
ClassDefinition& define_channel(Classes& classes, const char* name, orv_tCid cid) {
  return classes.define<Body>(name, cid).with({ORV_MEMBER(Description), ORV_MEMBER(SigChanCon), ORV_MEMBER(Identity)});
}

// A template because each channel struct has these members at offsets of its own, and the macros
// need that struct as `Body` to find them. A struct that lacks one of them does not compile. The
// analog and block channels use it, for input and output alike.
template <class Body>
Attributes ranges() {
  return {ORV_BOOLEAN(CalculateNewCoef),     ORV_MEMBER(RawValRangeLow),         ORV_MEMBER(RawValRangeHigh),
          ORV_MEMBER(ChannelSigValRangeLow), ORV_MEMBER(ChannelSigValRangeHigh), ORV_MEMBER(SensorSigValRangeLow),
          ORV_MEMBER(SensorSigValRangeHigh), ORV_MEMBER(ActValRangeLow),         ORV_MEMBER(ActValRangeHigh),
          ORV_MEMBER(SigValPolyCoef0),       ORV_MEMBER(SigValPolyCoef1)};
}

template <class Body>
Attributes sensor() {
  return {ORV_MEMBER(SensorPolyType), ORV_MEMBER(SensorPolyCoef0), ORV_MEMBER(SensorPolyCoef1),
          ORV_MEMBER(SensorPolyCoef2)};
}

// Each class here that has a ConversionOn also gives it the initial value 1, so that a new object
// has it set without being told. ChanCo, ChanBi and ChanBiBlob have none, hence no `initially`.
void define_input_channels(Classes& classes) {
  {
    using Body = orv_sClass_ChanAi;
    define_channel<Body>(classes, "ChanAi", orv_eClass_ChanAi)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(ConversionOn), ORV_MEMBER(ScanInterval)})
        .with(ranges<Body>())
        .with(sensor<Body>())
        .initially(&Body::ConversionOn, 1);
  }
  {
    using Body = orv_sClass_ChanAit;
    define_channel<Body>(classes, "ChanAit", orv_eClass_ChanAit)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(ConversionOn), ORV_MEMBER(ScanInterval),
               ORV_MEMBER(NoOfCoordinates), ORV_MEMBER(InValue), ORV_MEMBER(Slope), ORV_MEMBER(Intercept)})
        .with(ranges<Body>())
        .with(sensor<Body>())
        .initially(&Body::ConversionOn, 1);
  }
  {
    using Body = orv_sClass_ChanDi;
    define_channel<Body>(classes, "ChanDi", orv_eClass_ChanDi)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(ConversionOn), ORV_BOOLEAN(InvertOn)})
        .initially(&Body::ConversionOn, 1);
  }
  {
    using Body = orv_sClass_ChanD;
    define_channel<Body>(classes, "ChanD", orv_eClass_ChanD)
        .with({ORV_MEMBER(Type), ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(ConversionOn),
               ORV_BOOLEAN(InvertOn), ORV_BOOLEAN(TestOn), ORV_BOOLEAN(TestValue), ORV_BOOLEAN(FixedOutValue)})
        .initially(&Body::ConversionOn, 1);
  }
  {
    using Body = orv_sClass_ChanIi;
    define_channel<Body>(classes, "ChanIi", orv_eClass_ChanIi)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(ConversionOn)})
        .initially(&Body::ConversionOn, 1);
  }
  {
    using Body = orv_sClass_ChanCo;
    define_channel<Body>(classes, "ChanCo", orv_eClass_ChanCo).with({ORV_MEMBER(Number)});
  }
  {
    using Body = orv_sClass_ChanBi;
    define_channel<Body>(classes, "ChanBi", orv_eClass_ChanBi)
        .with({ORV_MEMBER(Size), ORV_MEMBER(Representation)})
        .with(ranges<Body>())
        .with(sensor<Body>());
  }
  {
    using Body = orv_sClass_ChanBiBlob;
    classes.define<Body>("ChanBiBlob", orv_eClass_ChanBiBlob)
        .with({ORV_MEMBER(Description), ORV_MEMBER(AttributeChanCon), ORV_MEMBER(Size)});
  }
}

// Unlike most input channels, these have no ConversionOn, and none sets an initial value.
// TestValue and FixedOutValue are ORV_BOOLEAN in ChanDo but ORV_MEMBER in ChanAo and ChanIo, whose
// outputs are numbers.
void define_output_channels(Classes& classes) {
  {
    using Body = orv_sClass_ChanAo;
    define_channel<Body>(classes, "ChanAo", orv_eClass_ChanAo)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(TestOn), ORV_MEMBER(TestValue),
               ORV_MEMBER(FixedOutValue), ORV_MEMBER(OutPolyCoef0), ORV_MEMBER(OutPolyCoef1)})
        .with(ranges<Body>());
  }
  {
    using Body = orv_sClass_ChanDo;
    define_channel<Body>(classes, "ChanDo", orv_eClass_ChanDo)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(InvertOn), ORV_BOOLEAN(TestOn),
               ORV_BOOLEAN(TestValue), ORV_BOOLEAN(FixedOutValue)});
  }
  {
    using Body = orv_sClass_ChanIo;
    define_channel<Body>(classes, "ChanIo", orv_eClass_ChanIo)
        .with({ORV_MEMBER(Number), ORV_MEMBER(Representation), ORV_BOOLEAN(TestOn), ORV_MEMBER(TestValue),
               ORV_MEMBER(FixedOutValue)});
  }
  {
    using Body = orv_sClass_ChanBo;
    define_channel<Body>(classes, "ChanBo", orv_eClass_ChanBo)
        .with({ORV_MEMBER(Size), ORV_MEMBER(Representation), ORV_MEMBER(OutPolyCoef0), ORV_MEMBER(OutPolyCoef1)})
        .with(ranges<Body>());
  }
  {
    using Body = orv_sClass_ChanBoBlob;
    classes.define<Body>("ChanBoBlob", orv_eClass_ChanBoBlob)
        .with({ORV_MEMBER(Description), ORV_MEMBER(AttributeChanCon), ORV_MEMBER(Size)});
  }
}

/// An area is one array, whose length is the object's and not the class's.
template <class Value>
void define_area(Classes& classes, const char* name, orv_tCid cid) {
  // The class's size is that of one element, and `Value[1]` at offset 0 covers just that.
  // `create_areas` passes the real size when it makes the object: with elements of 4 bytes, an
  // area for 10 signals needs 40 while the class still says 4. orv_mAdef_dynamic marks the
  // attribute as one of such varying length.
  classes.define(name, cid, sizeof(Value)).with({Attribute::of<Value[1]>("Value", 0).flagged(orv_mAdef_dynamic)});
}

// BiArea and BoArea are arrays of bytes because blocks differ in size, in keeping with BiSize and
// BoSize, which `count_blocks` adds up in bytes. CoArea and CaArea both have orv_tInt32, the type
// of a Co's two values.
void define_areas(Classes& classes) {
  define_area<orv_tFloat32>(classes, "AiArea", orv_eClass_AiArea);
  define_area<orv_tFloat32>(classes, "AoArea", orv_eClass_AoArea);
  define_area<orv_tFloat32>(classes, "AvArea", orv_eClass_AvArea);
  define_area<orv_tInt32>(classes, "CaArea", orv_eClass_CaArea);
  define_area<orv_tInt32>(classes, "CoArea", orv_eClass_CoArea);
  define_area<orv_tBoolean>(classes, "DiArea", orv_eClass_DiArea);
  define_area<orv_tBoolean>(classes, "DoArea", orv_eClass_DoArea);
  define_area<orv_tBoolean>(classes, "DvArea", orv_eClass_DvArea);
  define_area<orv_tInt32>(classes, "IiArea", orv_eClass_IiArea);
  define_area<orv_tInt32>(classes, "IoArea", orv_eClass_IoArea);
  define_area<orv_tInt32>(classes, "IvArea", orv_eClass_IvArea);
  define_area<orv_tTime>(classes, "ATvArea", orv_eClass_ATvArea);
  define_area<orv_tDeltaTime>(classes, "DTvArea", orv_eClass_DTvArea);
  define_area<orv_tString80>(classes, "SvArea", orv_eClass_SvArea);
  define_area<orv_tUInt8>(classes, "BiArea", orv_eClass_BiArea);
  define_area<orv_tUInt8>(classes, "BoArea", orv_eClass_BoArea);
  define_area<orv_tUInt64>(classes, "InitArea", orv_eClass_InitArea);
}

// `Body` must hold its timer in a member called Timer. The timer's attributes are added flat, as
// if they were the class's own, at offsets counted from the start of `Body`. A new object has
// DetectOn, AlarmCheck and DetectCheck set, while ReturnCheck is given no initial value.
template <class Body>
ClassDefinition& define_signal_supervision(Classes& classes, const char* name, orv_tCid cid) {
  return classes.define<Body>(name, cid)
      .with({ORV_MEMBER(Description), ORV_BOOLEAN(Action), ORV_BOOLEAN(Acked), ORV_BOOLEAN(Blocked),
             ORV_BOOLEAN(DetectOn), ORV_BOOLEAN(AlarmCheck), ORV_BOOLEAN(DetectCheck), ORV_BOOLEAN(DetectSend),
             ORV_BOOLEAN(ReturnCheck), ORV_BOOLEAN(ReturnSend), ORV_MEMBER(DetectTime), ORV_MEMBER(ReturnTime)})
      .with(timer_attributes(offsetof(Body, Timer)))
      .initially(&Body::DetectOn, 1)
      .initially(&Body::AlarmCheck, 1)
      .initially(&Body::DetectCheck, 1);
}

void define_supervisions(Classes& classes) {
  {
    using Body = orv_sClass_ASup;
    define_signal_supervision<Body>(classes, "ASup", orv_eClass_ASup)
        .with({ORV_MEMBER(ActualValue), ORV_MEMBER(CtrlLimit), ORV_MEMBER(Hysteres), ORV_BOOLEAN(High)});
  }
  {
    using Body = orv_sClass_DSup;
    define_signal_supervision<Body>(classes, "DSup", orv_eClass_DSup)
        .with({ORV_BOOLEAN(ActualValue), ORV_BOOLEAN(CtrlPosition)});
  }
  {
    using Body = orv_sClass_CycleSup;
    classes.define<Body>("CycleSup", orv_eClass_CycleSup)
        .with({ORV_MEMBER(Description), ORV_MEMBER(MaxDelay), ORV_MEMBER(DelayAction), ORV_MEMBER(DelayLimit),
               ORV_MEMBER(NextLimit), ORV_MEMBER(CycleCount), ORV_MEMBER(DelayCount), ORV_BOOLEAN(Delayed),
               ORV_BOOLEAN(Timely), ORV_MEMBER(LastDelay), ORV_MEMBER(DelayedTime), ORV_MEMBER(TimelyTime)})
        .with(timer_attributes(offsetof(Body, Timer)));
  }
}

void define_plc_classes(Classes& classes) {
  {
    using Body = orv_sClass_PlcProcess;
    classes.define<Body>("PlcProcess", orv_eClass_PlcProcess)
        .with({ORV_MEMBER(Description), ORV_MEMBER(SubscriptionInterval), ORV_MASK(CpuMask), ORV_MEMBER(ChgCount),
               ORV_MEMBER(StartTime), ORV_MEMBER(StopTime), ORV_MEMBER(PlcThreadObjects)});
  }
  {
    using Body = orv_sClass_PlcThread;
    // The seven Limit_ attributes go with the seven Count_ attributes of the same ending, from 1_8
    // to 8_1; CountHigh is an eighth count with no limit beside it. IoProcess is a mask that
    // starts as io_mProcess_Plc.
    classes.define<Body>("PlcThread", orv_eClass_PlcThread)
        .with({ORV_MEMBER(Description),
               ORV_MEMBER(Prio),
               ORV_MEMBER(ScanTime),
               ORV_MEMBER(Deadline),
               ORV_MASK(Options),
               ORV_MASK(IoProcess),
               ORV_MEMBER(ActualScanTime),
               ORV_MEMBER(ScanTimeMin),
               ORV_MEMBER(ScanTimeMean),
               ORV_MEMBER(ScanTimeMax),
               ORV_MEMBER(ScanTimeMeanCount),
               ORV_MEMBER(Count),
               ORV_MEMBER(Last),
               ORV_MEMBER(Sum),
               ORV_MEMBER(Min),
               ORV_MEMBER(Mean),
               ORV_MEMBER(Coverage),
               ORV_MEMBER(Max),
               ORV_MEMBER(Count_1_8),
               ORV_MEMBER(Count_1_4),
               ORV_MEMBER(Count_1_2),
               ORV_MEMBER(Count_1_1),
               ORV_MEMBER(Count_2_1),
               ORV_MEMBER(Count_4_1),
               ORV_MEMBER(Count_8_1),
               ORV_MEMBER(CountHigh),
               ORV_MEMBER(SlipCount),
               ORV_MEMBER(Limit_1_8),
               ORV_MEMBER(Limit_1_4),
               ORV_MEMBER(Limit_1_2),
               ORV_MEMBER(Limit_1_1),
               ORV_MEMBER(Limit_2_1),
               ORV_MEMBER(Limit_4_1),
               ORV_MEMBER(Limit_8_1),
               ORV_MEMBER(Dlid),
               ORV_MEMBER(ScanTimeStart),
               ORV_MEMBER(TimerStart)})
        .initially(&Body::IoProcess, io_mProcess_Plc);
  }
  {
    using Body = orv_sClass_initstep;
    classes.define<Body>("initstep", orv_eClass_initstep).with({ORV_BOOLEAN(Status), ORV_BOOLEAN(StatusInit)});
  }
  {
    using Body = orv_sClass_SimulateConfig;
    classes.define<Body>("SimulateConfig", orv_eClass_SimulateConfig)
        .with({ORV_MEMBER(Description), ORV_BOOLEAN(Disable), ORV_BOOLEAN(InitDone), ORV_MEMBER(PlcHaltOrder),
               ORV_MEMBER(PlcContinueOrder), ORV_MEMBER(PlcStepOrder), ORV_MEMBER(PlcLoadOrder), ORV_MEMBER(PlcThreads),
               ORV_BOOLEAN(ThreadSelected), ORV_STATUS(ThreadStatus)});
  }
  {
    using Body = orv_sClass_RedcomConfig;
    classes.define<Body>("RedcomConfig", orv_eClass_RedcomConfig)
        .with({ORV_MEMBER(Description), ORV_BOOLEAN(SetActive), ORV_BOOLEAN(SetPassive), ORV_BOOLEAN(SetOff)});
  }
  {
    using Body = orv_sClass_RedcomPacket;
    classes.define<Body>("RedcomPacket", orv_eClass_RedcomPacket)
        .with({ORV_MEMBER(Description), ORV_MEMBER(Prio), ORV_MEMBER(Hierarchies), ORV_MEMBER(TransmitCnt),
               ORV_MEMBER(ReceiveCnt), ORV_MEMBER(PacketSize), ORV_MEMBER(TablePacketSize), ORV_STATUS(TableStatus),
               ORV_MEMBER(TableVersion), ORV_MEMBER(Attributes), ORV_MEMBER(PackTime), ORV_MEMBER(UnpackTime),
               ORV_MEMBER(Coverage)});
  }
}

}  // namespace

// Describes a plc_sTimer that sits at `offset` in a larger struct, for that struct's class to take
// in. It is outside the unnamed namespace because the functions above already call it through its
// declaration in a header.
Attributes timer_attributes(std::size_t offset) {
  using Body = plc_sTimer;
  // TimerDO is described as a 64-bit integer, through an explicit `of` instead of a macro, and
  // gets its two pointer flags at the end of the list.
  const Attribute output = Attribute::of<orv_tUInt64>("TimerDO", offsetof(Body, TimerDO));
  Attributes attributes = {ORV_BOOLEAN(TimerFlag),  ORV_MEMBER(TimerNext),
                           ORV_MEMBER(TimerCount),  ORV_MEMBER(TimerTime),
                           ORV_BOOLEAN(TimerDODum), ORV_MEMBER(TimerObjDId),
                           ORV_MEMBER(TimerAcc),    ORV_MEMBER(TimerMin),
                           ORV_MEMBER(TimerMax),    output.flagged(orv_mAdef_pointer | orv_mAdef_privatepointer)};
  // The offsets so far are those within plc_sTimer, and the shift turns them into offsets within
  // the enclosing struct: with the timer at 48, a member at 8 ends up at 56. Without it the
  // attributes would lie over the first members of that struct.
  for (Attribute& attribute : attributes) attribute.offset += offset;
  return attributes;
}

// The eight groups are in the unnamed namespace and called only from here, so a new group has no
// effect until it is added. Each only adds to `classes`, and none reads what another has defined.
void define_standard_classes(Classes& classes) {
  define_database_classes(classes);
  define_node_classes(classes);
  define_signals(classes);
  define_input_channels(classes);
  define_output_channels(classes);
  define_areas(classes);
  define_supervisions(classes);
  define_plc_classes(classes);
}

}  // namespace standin
