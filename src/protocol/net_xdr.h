// The XDR form of net messages: each field where the record has it, most significant byte first, and each run of bytes
// padded to four. A routine encodes or decodes as its memory stream says, and gives FALSE when the stream runs out.
#pragma once

#include "base/xdr.h"
#include "protocol/net.h"

bool_t xdr_net_eMsg(XDR* xdrs, net_eMsg* objp);
bool_t xdr_net_eEvent(XDR* xdrs, net_eEvent* objp);
bool_t xdr_net_eState(XDR* xdrs, net_eState* objp);
bool_t xdr_net_mGo(XDR* xdrs, net_mGo* objp);
bool_t xdr_net_mLog(XDR* xdrs, net_mLog* objp);

bool_t xdr_net_sMessage(XDR* xdrs, net_sMessage* objp);
bool_t xdr_net_sTime(XDR* xdrs, net_sTime* objp);
bool_t xdr_net_sOixLink(XDR* xdrs, net_sOixLink* objp);
bool_t xdr_net_sSiblings(XDR* xdrs, net_sSiblings* objp);
bool_t xdr_net_sParent(XDR* xdrs, net_sParent* objp);
bool_t xdr_net_sNode(XDR* xdrs, net_sNode* objp);
bool_t xdr_net_sGobject(XDR* xdrs, net_sGobject* objp);
bool_t xdr_net_sGvolume(XDR* xdrs, net_sGvolume* objp);
bool_t xdr_net_sGvolume7(XDR* xdrs, net_sGvolume7* objp);
bool_t xdr_net_sMount(XDR* xdrs, net_sMount* objp);
bool_t xdr_net_sSubSpec(XDR* xdrs, net_sSubSpec* objp);
bool_t xdr_net_sSubData(XDR* xdrs, net_sSubData* objp);
bool_t xdr_net_sSanEntry(XDR* xdrs, net_sSanEntry* objp);
bool_t xdr_net_sAlarm(XDR* xdrs, net_sAlarm* objp);
bool_t xdr_net_sSanData(XDR* xdrs, net_sSanData* objp);
bool_t xdr_net_sClassDef(XDR* xdrs, net_sClassDef* objp);
bool_t xdr_net_sObjBodyDef(XDR* xdrs, net_sObjBodyDef* objp);
bool_t xdr_net_sParInfo(XDR* xdrs, net_sParInfo* objp);
bool_t xdr_net_sParam(XDR* xdrs, net_sParam* objp);
bool_t xdr_net_sGattribute(XDR* xdrs, net_sGattribute* objp);
bool_t xdr_net_sGclass(XDR* xdrs, net_sGclass* objp);
bool_t xdr_net_sCclass(XDR* xdrs, net_sCclass* objp);
bool_t xdr_net_sCattribute(XDR* xdrs, net_sCattribute* objp);

// The messages. The stream's buffer may be the record itself; its size is the only bound on a count.
bool_t xdr_net_sError(XDR* xdrs, net_sError* objp);
bool_t xdr_net_sId(XDR* xdrs, net_sId* objp);
bool_t xdr_net_sIdAck2(XDR* xdrs, net_sIdAck2* objp);
bool_t xdr_net_sNodeUp(XDR* xdrs, net_sNodeUp* objp);
bool_t xdr_net_sVolumes(XDR* xdrs, net_sVolumes* objp);
bool_t xdr_net_sVolumes7(XDR* xdrs, net_sVolumes7* objp);
bool_t xdr_net_sVolumesR(XDR* xdrs, net_sVolumesR* objp);
bool_t xdr_net_sSubAdd(XDR* xdrs, net_sSubAdd* objp);
bool_t xdr_net_sSubRemove(XDR* xdrs, net_sSubRemove* objp);
bool_t xdr_net_sSubMessage(XDR* xdrs, net_sSubMessage* objp);
bool_t xdr_net_sSanAdd(XDR* xdrs, net_sSanAdd* objp);
bool_t xdr_net_sSanRemove(XDR* xdrs, net_sSanRemove* objp);
bool_t xdr_net_sSanUpdate(XDR* xdrs, net_sSanUpdate* objp);
bool_t xdr_net_sNameToObject(XDR* xdrs, net_sNameToObject* objp);
bool_t xdr_net_sOidToObject(XDR* xdrs, net_sOidToObject* objp);
bool_t xdr_net_sObjectR(XDR* xdrs, net_sObjectR* objp);
bool_t xdr_net_sGetObjectInfo(XDR* xdrs, net_sGetObjectInfo* objp);
bool_t xdr_net_sGetObjectInfoR(XDR* xdrs, net_sGetObjectInfoR* objp);
bool_t xdr_net_sSetObjectInfo(XDR* xdrs, net_sSetObjectInfo* objp);
bool_t xdr_net_sSetObjectInfoR(XDR* xdrs, net_sSetObjectInfoR* objp);
bool_t xdr_net_sNotify(XDR* xdrs, net_sNotify* objp);
bool_t xdr_net_sCreateObject(XDR* xdrs, net_sCreateObject* objp);
bool_t xdr_net_sDeleteObject(XDR* xdrs, net_sDeleteObject* objp);
bool_t xdr_net_sMoveObject(XDR* xdrs, net_sMoveObject* objp);
bool_t xdr_net_sRenameObject(XDR* xdrs, net_sRenameObject* objp);
bool_t xdr_net_sGetCclass(XDR* xdrs, net_sGetCclass* objp);
bool_t xdr_net_sGetCclassR(XDR* xdrs, net_sGetCclassR* objp);
bool_t xdr_net_sGetGclass(XDR* xdrs, net_sGetGclass* objp);
bool_t xdr_net_sGetGclassR(XDR* xdrs, net_sGetGclassR* objp);

// These messages do not travel between byte orders, and not all of them can be coded in place.
bool_t xdr_net_sFileList(XDR* xdrs, net_sFileList* objp);
bool_t xdr_net_sFileListR(XDR* xdrs, net_sFileListR* objp);
bool_t xdr_net_sGetCircBuffer(XDR* xdrs, net_sGetCircBuffer* objp);
bool_t xdr_net_sGetCircBufferR(XDR* xdrs, net_sGetCircBufferR* objp);
bool_t xdr_net_sUpdateCircBuffer(XDR* xdrs, net_sUpdateCircBuffer* objp);
bool_t xdr_net_sUpdateCircBufferR(XDR* xdrs, net_sUpdateCircBufferR* objp);
bool_t xdr_net_sClassList(XDR* xdrs, net_sClassList* objp);
bool_t xdr_net_sClassListR(XDR* xdrs, net_sClassListR* objp);
