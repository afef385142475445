// The sizes of attribute values, and single values to and from text.
#pragma once

#include "base/definitions.h"
#include "base/types.h"

/// Writes the value as text, cut to the `MaxSize` bytes (at least 2) of `String`, whose last byte always becomes 0; a
/// `MaxSize` below 1 leaves `String` alone. A ProString fills the buffer with asterisks, so that not even its length
/// shows. CDH__INVTYPE for a type without a text form; CDH__INVTIME and CDH__INVDELTATIME with a text that says so.
orv_tStatus cdh_AttrValueToString(orv_eType Type, const void* Value, char* String, int MaxSize);

/// Reads a value from text. `Value` needs room for the type's size, and for all of `String` if the type is a text; it
/// is left alone on an error, whose code names the type. An empty text is 0 for all but the times. Integers of up to 32
/// bits may be octal or hexadecimal, and those of 32 keep the low bits of a larger number.
orv_tStatus cdh_StringToAttrValue(orv_eType Type, const char* String, void* Value);

/// The size of a value in a body; 0 for a type whose size comes from the attribute.
int cdh_TypeToSize(orv_eType type);

/// The length of a value's longest text, without the terminator. The attribute matters only for String and Text.
int cdh_TypeToMaxStrSize(orv_eType type, int attr_size, int attr_elements);

/// The bytes that an attribute takes in its body. A pointer attribute holds one pointer for each element.
orv_tUInt32 cdh_AttrSize(const orv_sParInfo* info);
orv_tUInt32 cdh_AttrElemSize(const orv_sParInfo* info);

/// Writes the lowest `noofbits` bits (1 to 32) as ones and zeros, the highest first, and a terminator.
void cdh_MaskToBinaryString(orv_tMask mask, int noofbits, char* str);
