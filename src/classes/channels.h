// The bodies of the channels: where on a card a signal's value comes from or goes to, and how it is converted.
//
// Every channel begins with `Description` and the reference to its signal. `Identity` is the name that the device has
// for it. An output sends `FixedOutValue` in an emergency break with fixed outputs, else `TestValue` while `TestOn` is
// set, else its signal.
//
// An analog value passes through four ranges: the device's (`RawValRange`), the electrical one as the channel and as
// the sensor have it (`ChannelSigValRange`, `SensorSigValRange`), and the plant's (`ActValRange`). Setting
// `CalculateNewCoef` has the coefficients computed from them again.
#pragma once

#include "base/types.h"

/// How a channel's value lies in a device's bytes.
enum orv_eDataRepEnum : orv_tEnum {
  orv_eDataRepEnum_Int32 = 0,
  orv_eDataRepEnum_UInt32 = 1,
  orv_eDataRepEnum_Int16 = 2,
  orv_eDataRepEnum_UInt16 = 3,
  orv_eDataRepEnum_Int8 = 4,
  orv_eDataRepEnum_UInt8 = 5,
  orv_eDataRepEnum_Int64 = 6,
  orv_eDataRepEnum_UInt64 = 7,
  orv_eDataRepEnum_Bit8 = 8,
  orv_eDataRepEnum_Bit16 = 9,
  orv_eDataRepEnum_Bit32 = 10,
  orv_eDataRepEnum_Bit64 = 11,
  orv_eDataRepEnum_Float32 = 12,
  orv_eDataRepEnum_Float64 = 13,
  orv_eDataRepEnum_Int24 = 14,
  orv_eDataRepEnum_UInt24 = 15,
};

enum orv_eByteOrderingEnum : orv_tEnum {
  orv_eByteOrderingEnum_LittleEndian = 0,
  orv_eByteOrderingEnum_BigEndian = 1,
};

enum orv_eFloatRepEnum : orv_tEnum {
  orv_eFloatRepEnum_FloatIntel = 0,  ///< In the device's byte order.
  orv_eFloatRepEnum_FloatIEEE = 1,   ///< Big-endian, whatever the device's byte order.
};

enum orv_eDChanTypeEnum : orv_tEnum {
  orv_eDChanTypeEnum_Di = 0,
  orv_eDChanTypeEnum_Do = 1,
};

/// The number of segments that a `ChanAit` has room for.
inline constexpr int orv_cAitCoordinates = 30;

struct orv_sClass_ChanAi {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean ConversionOn;
  orv_tUInt32 ScanInterval;
  orv_tBoolean CalculateNewCoef;
  orv_tFloat32 RawValRangeLow;
  orv_tFloat32 RawValRangeHigh;
  orv_tFloat32 ChannelSigValRangeLow;
  orv_tFloat32 ChannelSigValRangeHigh;
  orv_tFloat32 SensorSigValRangeLow;
  orv_tFloat32 SensorSigValRangeHigh;
  orv_tFloat32 ActValRangeLow;
  orv_tFloat32 ActValRangeHigh;
  orv_tFloat32 SigValPolyCoef0;
  orv_tFloat32 SigValPolyCoef1;
  orv_tUInt32 SensorPolyType;
  orv_tFloat32 SensorPolyCoef0;
  orv_tFloat32 SensorPolyCoef1;
  orv_tFloat32 SensorPolyCoef2;
  orv_tUInt8 Filler[20];
};

/// An analog input whose sensor is described by a table of straight segments. Up to the table it lies as a `ChanAi`.
struct orv_sClass_ChanAit {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean ConversionOn;
  orv_tUInt32 ScanInterval;
  orv_tBoolean CalculateNewCoef;
  orv_tFloat32 RawValRangeLow;
  orv_tFloat32 RawValRangeHigh;
  orv_tFloat32 ChannelSigValRangeLow;
  orv_tFloat32 ChannelSigValRangeHigh;
  orv_tFloat32 SensorSigValRangeLow;
  orv_tFloat32 SensorSigValRangeHigh;
  orv_tFloat32 ActValRangeLow;
  orv_tFloat32 ActValRangeHigh;
  orv_tFloat32 SigValPolyCoef0;
  orv_tFloat32 SigValPolyCoef1;
  orv_tUInt16 SensorPolyType;
  orv_tFloat32 SensorPolyCoef0;
  orv_tFloat32 SensorPolyCoef1;
  orv_tFloat32 SensorPolyCoef2;
  orv_tUInt16 NoOfCoordinates;
  orv_tFloat32 InValue[orv_cAitCoordinates];
  orv_tFloat32 Slope[orv_cAitCoordinates];
  orv_tFloat32 Intercept[orv_cAitCoordinates];
  orv_tUInt8 Filler[184];
};

struct orv_sClass_ChanAo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean TestOn;
  orv_tFloat32 TestValue;
  orv_tFloat32 FixedOutValue;
  orv_tBoolean CalculateNewCoef;
  orv_tFloat32 RawValRangeLow;
  orv_tFloat32 RawValRangeHigh;
  orv_tFloat32 ChannelSigValRangeLow;
  orv_tFloat32 ChannelSigValRangeHigh;
  orv_tFloat32 SensorSigValRangeLow;
  orv_tFloat32 SensorSigValRangeHigh;
  orv_tFloat32 ActValRangeLow;
  orv_tFloat32 ActValRangeHigh;
  orv_tFloat32 SigValPolyCoef0;
  orv_tFloat32 SigValPolyCoef1;
  orv_tFloat32 OutPolyCoef0;
  orv_tFloat32 OutPolyCoef1;
  orv_tUInt8 Filler[24];
};

struct orv_sClass_ChanDi {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean ConversionOn;
  orv_tBoolean InvertOn;
};

struct orv_sClass_ChanDo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean InvertOn;
  orv_tBoolean TestOn;
  orv_tBoolean TestValue;
  orv_tBoolean FixedOutValue;
};

/// A digital channel that can be either input or output.
struct orv_sClass_ChanD {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_eDChanTypeEnum Type;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean ConversionOn;
  orv_tBoolean InvertOn;
  orv_tBoolean TestOn;
  orv_tBoolean TestValue;
  orv_tBoolean FixedOutValue;
};

struct orv_sClass_ChanIi {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean ConversionOn;
  orv_tUInt8 Filler[4];
};

struct orv_sClass_ChanIo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_eDataRepEnum Representation;
  orv_tBoolean TestOn;
  orv_tInt32 TestValue;
  orv_tInt32 FixedOutValue;
  orv_tUInt8 Filler[4];
};

struct orv_sClass_ChanCo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Number;
  orv_tUInt8 Filler[70];
};

/// `Size` bytes of input for the elements of a block signal.
struct orv_sClass_ChanBi {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt32 Size;
  orv_eDataRepEnum Representation;
  orv_tBoolean CalculateNewCoef;
  orv_tFloat32 RawValRangeLow;
  orv_tFloat32 RawValRangeHigh;
  orv_tFloat32 ChannelSigValRangeLow;
  orv_tFloat32 ChannelSigValRangeHigh;
  orv_tFloat32 SensorSigValRangeLow;
  orv_tFloat32 SensorSigValRangeHigh;
  orv_tFloat32 ActValRangeLow;
  orv_tFloat32 ActValRangeHigh;
  orv_tFloat32 SigValPolyCoef0;
  orv_tFloat32 SigValPolyCoef1;
  orv_tUInt32 SensorPolyType;
  orv_tFloat32 SensorPolyCoef0;
  orv_tFloat32 SensorPolyCoef1;
  orv_tFloat32 SensorPolyCoef2;
  orv_tUInt8 Filler[28];
};

/// `Size` bytes of output from the elements of a block signal.
struct orv_sClass_ChanBo {
  orv_tString80 Description;
  orv_sAttrRef SigChanCon;
  orv_tString40 Identity;
  orv_tUInt16 Size;
  orv_eDataRepEnum Representation;
  orv_tBoolean CalculateNewCoef;
  orv_tFloat32 RawValRangeLow;
  orv_tFloat32 RawValRangeHigh;
  orv_tFloat32 ChannelSigValRangeLow;
  orv_tFloat32 ChannelSigValRangeHigh;
  orv_tFloat32 SensorSigValRangeLow;
  orv_tFloat32 SensorSigValRangeHigh;
  orv_tFloat32 ActValRangeLow;
  orv_tFloat32 ActValRangeHigh;
  orv_tFloat32 SigValPolyCoef0;
  orv_tFloat32 SigValPolyCoef1;
  orv_tFloat32 OutPolyCoef0;
  orv_tFloat32 OutPolyCoef1;
  orv_tUInt8 Filler[20];
};

/// `Size` bytes of input, copied as they are into any attribute.
struct orv_sClass_ChanBiBlob {
  orv_tString80 Description;
  orv_sAttrRef AttributeChanCon;
  orv_tUInt32 Size;
  orv_tUInt8 Filler[4];
};

/// `Size` bytes of output, copied as they are from any attribute.
struct orv_sClass_ChanBoBlob {
  orv_tString80 Description;
  orv_sAttrRef AttributeChanCon;
  orv_tUInt32 Size;
  orv_tUInt8 Filler[4];
};

// Card bodies hold arrays of channels, so their sizes are fixed.
static_assert(sizeof(orv_sClass_ChanAi) == 240);
static_assert(sizeof(orv_sClass_ChanAit) == 768);
static_assert(sizeof(orv_sClass_ChanAo) == 240);
static_assert(sizeof(orv_sClass_ChanCo) == 216);
static_assert(sizeof(orv_sClass_ChanDi) == 160);
static_assert(sizeof(orv_sClass_ChanDo) == 168);
static_assert(sizeof(orv_sClass_ChanIi) == 160);
static_assert(sizeof(orv_sClass_ChanIo) == 168);
static_assert(sizeof(orv_sClass_ChanBi) == 240);
static_assert(sizeof(orv_sClass_ChanBo) == 224);
static_assert(sizeof(orv_sClass_ChanD) == 176);
static_assert(sizeof(orv_sClass_ChanBiBlob) == 112);
static_assert(sizeof(orv_sClass_ChanBoBlob) == 112);
static_assert(offsetof(orv_sClass_ChanAit, SensorPolyCoef2) == offsetof(orv_sClass_ChanAi, SensorPolyCoef2));
