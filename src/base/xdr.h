// XDR coding of the system's own types, for messages between nodes of different byte orders.
#pragma once

#include <rpc/types.h>
#include <rpc/xdr.h>

#include "base/cdh.h"
#include "base/definitions.h"
#include "base/types.h"

struct co_sPlatform;

/// Whether two platforms differ in byte order or float format.
orv_tBoolean co_IsXdrNeeded(const co_sPlatform* plat1, const co_sPlatform* plat2);

// Each routine encodes or decodes as its stream says. The stream must be a memory stream; its buffer may be the record
// itself. FALSE means that the stream was too short, and then every later item fails too.

// One big-endian word each. Narrower types are extended as their signedness says.
bool_t xdr_orv_tChar(XDR* xdrs, orv_tChar* objp);
bool_t xdr_orv_tInt8(XDR* xdrs, orv_tInt8* objp);
bool_t xdr_orv_tInt16(XDR* xdrs, orv_tInt16* objp);
bool_t xdr_orv_tInt32(XDR* xdrs, orv_tInt32* objp);
bool_t xdr_orv_tUInt8(XDR* xdrs, orv_tUInt8* objp);
bool_t xdr_orv_tUInt16(XDR* xdrs, orv_tUInt16* objp);
bool_t xdr_orv_tUInt32(XDR* xdrs, orv_tUInt32* objp);
bool_t xdr_orv_tBit(XDR* xdrs, orv_tBit* objp);
bool_t xdr_orv_tBitMask(XDR* xdrs, orv_tBitMask* objp);
bool_t xdr_orv_tBoolean(XDR* xdrs, orv_tBoolean* objp);
bool_t xdr_orv_tStatus(XDR* xdrs, orv_tStatus* objp);
bool_t xdr_orv_eType(XDR* xdrs, orv_eType* objp);
bool_t xdr_orv_mAdef(XDR* xdrs, orv_mAdef* objp);
bool_t xdr_orv_mAttrRef(XDR* xdrs, orv_mAttrRef* objp);
bool_t xdr_orv_tAix(XDR* xdrs, orv_tAix* objp);
bool_t xdr_orv_tVolumeId(XDR* xdrs, orv_tVolumeId* objp);
bool_t xdr_orv_tObjectIx(XDR* xdrs, orv_tObjectIx* objp);
bool_t xdr_orv_tClassId(XDR* xdrs, orv_tClassId* objp);
bool_t xdr_orv_tTypeId(XDR* xdrs, orv_tTypeId* objp);
bool_t xdr_orv_tNodeId(XDR* xdrs, orv_tNodeId* objp);
bool_t xdr_orv_tNodeIndex(XDR* xdrs, orv_tNodeIndex* objp);
bool_t xdr_orv_tGeneration(XDR* xdrs, orv_tGeneration* objp);
bool_t xdr_orv_tVersion(XDR* xdrs, orv_tVersion* objp);
bool_t xdr_orv_tOrvVersion(XDR* xdrs, orv_tOrvVersion* objp);
bool_t xdr_orv_tProjVersion(XDR* xdrs, orv_tProjVersion* objp);
bool_t xdr_orv_tUserId(XDR* xdrs, orv_tUserId* objp);
bool_t xdr_orv_tDbId(XDR* xdrs, orv_tDbId* objp);

// Two words, the low one first: not the order of the standard's hyper integer.
bool_t xdr_orv_tInt64(XDR* xdrs, orv_tInt64* objp);
bool_t xdr_orv_tUInt64(XDR* xdrs, orv_tUInt64* objp);

// All bytes of the field as they are, those after the terminator included.
bool_t xdr_orv_tObjName(XDR* xdrs, orv_tObjName objp);
bool_t xdr_orv_tPgmName(XDR* xdrs, orv_tPgmName objp);
bool_t xdr_orv_tXRef(XDR* xdrs, orv_tXRef objp);
bool_t xdr_orv_tStructName(XDR* xdrs, orv_tStructName objp);
bool_t xdr_orv_tAttrName(XDR* xdrs, orv_tAttrName objp);
bool_t xdr_orv_tGraphName(XDR* xdrs, orv_tGraphName objp);
bool_t xdr_orv_tPathName(XDR* xdrs, orv_tPathName objp);
bool_t xdr_orv_tAName(XDR* xdrs, orv_tAName objp);
bool_t xdr_orv_tFullName(XDR* xdrs, orv_tFullName objp);
bool_t xdr_orv_tString8(XDR* xdrs, orv_tString8 objp);
bool_t xdr_orv_tString16(XDR* xdrs, orv_tString16 objp);
bool_t xdr_orv_tString32(XDR* xdrs, orv_tString32 objp);
bool_t xdr_orv_tString40(XDR* xdrs, orv_tString40 objp);
bool_t xdr_orv_tString80(XDR* xdrs, orv_tString80 objp);
bool_t xdr_orv_tString132(XDR* xdrs, orv_tString132 objp);
bool_t xdr_orv_tString256(XDR* xdrs, orv_tString256 objp);

// Field by field. A `Filler` does not travel.
bool_t xdr_orv_tTime(XDR* xdrs, orv_tTime* objp);
bool_t xdr_orv_tDeltaTime(XDR* xdrs, orv_tDeltaTime* objp);
bool_t xdr_orv_tObjid(XDR* xdrs, orv_tObjid* objp);
bool_t xdr_orv_tRefId(XDR* xdrs, orv_tRefId* objp);
bool_t xdr_orv_tDlid(XDR* xdrs, orv_tDlid* objp);
bool_t xdr_orv_tSubid(XDR* xdrs, orv_tSubid* objp);
bool_t xdr_orv_sAttrRef(XDR* xdrs, orv_sAttrRef* objp);
bool_t xdr_co_sPlatform(XDR* xdrs, co_sPlatform* objp);
bool_t xdr_cdh_sObjName(XDR* xdrs, cdh_sObjName* objp);
bool_t xdr_cdh_sFamily(XDR* xdrs, cdh_sFamily* objp);
bool_t xdr_orv_sClassDef(XDR* xdrs, orv_sClassDef* objp);
bool_t xdr_orv_sObjBodyDef(XDR* xdrs, orv_sObjBodyDef* objp);
bool_t xdr_orv_sParInfo(XDR* xdrs, orv_sParInfo* objp);
bool_t xdr_orv_sParam(XDR* xdrs, orv_sParam* objp);
