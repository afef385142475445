// Lasting addresses for cyclic code: direct links to local data, subscriptions to other nodes' data. See access/gdh.h
// for the rules.
#pragma once

#include "base/types.h"

/// The address of local data, valid until the link is cancelled even if the object is deleted. A pointer attribute
/// gives the address of its value, or GDH__RTDBNULL. GDH__READONLY for a read-only object. Both outputs may be null.
orv_tStatus gdh_DLRefObjectInfoAttrref(const orv_sAttrRef* arp, void** infop, orv_tDlid* dlid);

/// GDH__DLID if there is no such link.
orv_tStatus gdh_DLUnrefObjectInfo(orv_tDlid dlid);

/// Cancels every direct link of this process.
void gdh_DLUnrefObjectInfoAll();

/// The update interval and the time-out, in milliseconds, of this process's later subscriptions. A negative value
/// changes nothing; 0 restores 1000 and 10000.
orv_tStatus gdh_SetSubscriptionDefaults(orv_tInt32 dt, orv_tInt32 tmo);

/// Subscribes to each `object[i]`: an orv_sAttrRef where `is_aref[i]` is true, else a name. Always succeeds: a target
/// that cannot be found shows in its subscription's status. `subid` may be null.
orv_tStatus gdh_SubRefObjectInfoList(unsigned nentries, const void* const* object, const orv_tBoolean* is_aref,
                                     orv_tSubid* subid);
orv_tStatus gdh_SubRefObjectInfoAttrref(const orv_sAttrRef* aref, orv_tSubid* sid);
orv_tStatus gdh_SubRefObjectInfoName(const char* name, orv_tSubid* sid);

/// Cancels subscriptions and nulls their identities. One that cannot be cancelled stays in `sid`, and its failure is
/// returned as information: the status is always odd.
orv_tStatus gdh_SubUnrefObjectInfoList(unsigned nentries, orv_tSubid* sid);

/// Cancels one subscription; here a failure is an error.
orv_tStatus gdh_SubUnrefObjectInfo(orv_tSubid sid);

/// Cancels every subscription of this process.
void gdh_SubUnrefObjectInfoAll();

/// Up to `bsize` bytes of the newest value. GDH__SUBOLD before the first value and after a time-out; GDH__NOSUBCLI for
/// an identity of another kind; GDH__SIZE if the owner sent too little; or the subscription's own failure.
orv_tStatus gdh_SubData(orv_tSubid sid, void* bp, unsigned bsize);

/// The size of the subscribed data.
orv_tStatus gdh_SubSize(orv_tSubid sid, unsigned* size);

/// The shared buffer into which the network handler writes each new value; it is zero while the data is old, and is
/// freed with the subscription. GDH__SUBALRBUF if the subscription already has a smaller one.
orv_tStatus gdh_SubAssociateBuffer(orv_tSubid sid, void** buffer, unsigned buffersize);

/// The state of a subscription; a direct link is always fresh. Each output may be null.
orv_tStatus gdh_GetSubscriptionOldness(orv_tSubid sid, orv_tBoolean* old, orv_tTime* lastupdate, orv_tStatus* status);

/// One request of gdh_RefObjectInfoList.
struct gdh_sObjRef {
  orv_tAName fullname;
  void* adrs;           ///< Out: the data, or null.
  orv_tUInt32 bufsize;  ///< Of the buffer, should the data need a subscription.
};

/// Gives each name a direct link if it is local, else a subscription with a buffer. An entry that fails gets a null
/// address and identity and sets the status; the others are referenced all the same. If an entry to be subscribed has
/// no `bufsize`, none is subscribed: GDH__BADARG. `sid` may be null.
orv_tStatus gdh_RefObjectInfoList(unsigned n, gdh_sObjRef* objref, orv_tRefId* sid);

/// The same for one name. GDH__RTDBNULL if local data cannot be linked. `sid` as there; it may be null.
orv_tStatus gdh_RefObjectInfo(const char* name, void** infop, orv_tRefId* sid, unsigned size);

/// Cancels a direct link or a subscription.
orv_tStatus gdh_UnrefObjectInfo(orv_tRefId sid);

/// Cancels every direct link and subscription of this process.
orv_tStatus gdh_UnrefObjectInfoAll();
