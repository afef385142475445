// Conversion of attribute values from one type to another, for attributes whose type differs between two versions of a
// class. The routines keep no state, and their buffers may lie at any alignment.
#pragma once

#include <array>

#include "base/definitions.h"
#include "base/types.h"

/// Names a routine. The numbers are kept in shared memory.
enum conv_eIdx : orv_tUInt32 {
  conv_eIdx_invalid = 0,
  conv_eIdx_copy = 1,
  conv_eIdx_zero = 2,
  conv_eIdx_boolToFloat32 = 3,
  conv_eIdx_boolToFloat64 = 4,
  conv_eIdx_boolToInt8 = 5,
  conv_eIdx_boolToInt16 = 6,
  conv_eIdx_boolToInt32 = 7,
  conv_eIdx_float32ToBoolean = 8,
  conv_eIdx_float32ToFloat64 = 9,
  conv_eIdx_float32ToInt8 = 10,
  conv_eIdx_float32ToInt16 = 11,
  conv_eIdx_float32ToInt32 = 12,
  conv_eIdx_float64ToBoolean = 13,
  conv_eIdx_float64ToFloat32 = 14,
  conv_eIdx_float64ToInt8 = 15,
  conv_eIdx_float64ToInt16 = 16,
  conv_eIdx_float64ToInt32 = 17,
  conv_eIdx_int8ToBoolean = 18,
  conv_eIdx_int8ToFloat32 = 19,
  conv_eIdx_int8ToFloat64 = 20,
  conv_eIdx_int8ToInt16 = 21,
  conv_eIdx_int8ToInt32 = 22,
  conv_eIdx_int8ToUInt16 = 23,
  conv_eIdx_int8ToUInt32 = 24,
  conv_eIdx_int16ToBoolean = 25,
  conv_eIdx_int16ToFloat32 = 26,
  conv_eIdx_int16ToFloat64 = 27,
  conv_eIdx_int16ToInt8 = 28,
  conv_eIdx_int16ToInt32 = 29,
  conv_eIdx_int16ToUInt8 = 30,
  conv_eIdx_int16ToUInt32 = 31,
  conv_eIdx_int32ToBoolean = 32,
  conv_eIdx_int32ToFloat32 = 33,
  conv_eIdx_int32ToFloat64 = 34,
  conv_eIdx_int32ToInt8 = 35,
  conv_eIdx_int32ToInt16 = 36,
  conv_eIdx_int32ToUInt8 = 37,
  conv_eIdx_int32ToUInt16 = 38,
  conv_eIdx_uint8ToBoolean = 39,
  conv_eIdx_uint8ToFloat32 = 40,
  conv_eIdx_uint8ToFloat64 = 41,
  conv_eIdx_uint8ToInt16 = 42,
  conv_eIdx_uint8ToInt32 = 43,
  conv_eIdx_uint8ToUInt16 = 44,
  conv_eIdx_uint8ToUInt32 = 45,
  conv_eIdx_uint16ToBoolean = 46,
  conv_eIdx_uint16ToFloat32 = 47,
  conv_eIdx_uint16ToFloat64 = 48,
  conv_eIdx_uint16ToInt8 = 49,
  conv_eIdx_uint16ToInt32 = 50,
  conv_eIdx_uint16ToUInt8 = 51,
  conv_eIdx_uint16ToUInt32 = 52,
  conv_eIdx_uint32ToBoolean = 53,
  conv_eIdx_uint32ToFloat32 = 54,
  conv_eIdx_uint32ToFloat64 = 55,
  conv_eIdx_uint32ToInt8 = 56,
  conv_eIdx_uint32ToInt16 = 57,
  conv_eIdx_uint32ToUInt8 = 58,
  conv_eIdx_uint32ToUInt16 = 59,
  conv_eIdx_stringToString = 60,
  conv_eIdx_objidToAttrRef = 61,
  conv_eIdx_attrRefToObjid = 62,
  conv_eIdx_ = 63,  ///< No routine. In a remote-to-native table it marks an attribute that is an object.
};

/// Converts `scount` elements of `sasize` bytes at `sp` to `tcount` elements of `tasize` bytes at `tp`, zero where the
/// source has run out. Writes at most `*tsize` bytes, and lowers `*tsize` by what it wrote. `sadef` are the flags of
/// the source attribute. Routines for numbers and references go by the widths of their types, not by the two sizes.
using convFunction = orv_tBoolean (*)(int tcount, int tasize, char* tp, int* tsize, int scount, int sasize,
                                      const char* sp, orv_mAdef sadef);

/// Only the routine of `conv_eIdx_invalid` gives false.
extern const std::array<convFunction, conv_eIdx_ + 1> conv_Fctn;

/// The conversion from `src` to `trg`, or `conv_eIdx_invalid`.
conv_eIdx conv_GetIdx(orv_eType src, orv_eType trg);

namespace orv::remote {

/// The bytes that the routines take an element of `type` to have; 0 if they go by the caller's size.
orv_tUInt32 converted_width(orv_eType type);

}  // namespace orv::remote
