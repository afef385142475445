// Reading and writing attribute data, on this node or through its owner. See access/gdh.h for the rules.
#pragma once

#include "base/types.h"

/// Read an attribute or a whole body: the smaller of its size and `bufsize` bytes. A pointer attribute gives the value
/// that it points to.
orv_tStatus gdh_GetObjectInfo(const char* name, void* bufp, orv_tUInt32 bufsize);
orv_tStatus gdh_GetObjectInfoAttrref(const orv_sAttrRef* arp, void* bufp, orv_tUInt32 bufsize);

/// Write likewise. GDH__READONLY for a read-only object or a constant attribute.
orv_tStatus gdh_SetObjectInfo(const char* name, const void* bufp, orv_tUInt32 bufsize);
orv_tStatus gdh_SetObjectInfoAttrref(const orv_sAttrRef* arp, const void* bufp, orv_tUInt32 bufsize);

/// The disable word of an attribute; GDH__NOATTR if it has none.
orv_tStatus gdh_ArefDisabled(const orv_sAttrRef* arp, orv_tDisableAttr* disabled);

/// Hears of each successful write by name, with the writer's own arguments. It runs with no lock held and may call
/// the API.
using gdh_tLogFunction = void (*)(const char* name, const void* bufp, unsigned bufsize);

/// Sets the process's write log; null removes it.
void gdh_RegisterLogFunction(gdh_tLogFunction func);

// Times and strings are too wide to be copied at once. The accessors below hold the node's time or string lock, so
// that they never see each other's half-written values.

orv_tStatus gdh_GetObjectInfoTime(const char* name, orv_tTime* time);
orv_tStatus gdh_SetObjectInfoTime(const char* name, const orv_tTime* time);
orv_tStatus gdh_GetObjectInfoDeltaTime(const char* name, orv_tDeltaTime* time);
orv_tStatus gdh_SetObjectInfoDeltaTime(const char* name, const orv_tDeltaTime* time);
orv_tStatus gdh_GetObjectInfoStr(const char* name, char* str, int size);
orv_tStatus gdh_SetObjectInfoStr(const char* name, const char* str, int size);

// The same through an address, such as that of a direct link. These take no database lock.

void gdh_GetTimeDL(const orv_tTime* atp, orv_tTime* time);

/// A null `time` stores the current time.
void gdh_SetTimeDL(orv_tTime* atp, const orv_tTime* time);

void gdh_GetDeltaTimeDL(const orv_tDeltaTime* dtp, orv_tDeltaTime* time);
void gdh_SetDeltaTimeDL(orv_tDeltaTime* dtp, const orv_tDeltaTime* time);

/// Write exactly `size` characters: a shorter string is padded with zeroes, a longer one is cut without terminator.
void gdh_GetStrDL(const char* sp, char* str, int size);
void gdh_SetStrDL(char* sp, const char* str, int size);
