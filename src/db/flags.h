// The flag words of the database's shared records.
#pragma once

#include "base/types.h"

/// Where an object is linked and what kind of volume it lives in. Bits 16 to 31 are copies of its volume's `gdb_mLv`.
using gdb_mLo = orv_tBitMask;
inline constexpr gdb_mLo gdb_mLo_isMountServer = 1U << 0;
inline constexpr gdb_mLo gdb_mLo_inObjList = 1U << 8;
inline constexpr gdb_mLo gdb_mLo_inOidTab = 1U << 9;
inline constexpr gdb_mLo gdb_mLo_inFamilyTab = 1U << 10;
inline constexpr gdb_mLo gdb_mLo_isOwned = 1U << 16;
inline constexpr gdb_mLo gdb_mLo_isNative = 1U << 17;  ///< The record has the native part `u.n`.
inline constexpr gdb_mLo gdb_mLo_isCached = 1U << 18;  ///< The record has the cached part `u.c`.
inline constexpr gdb_mLo gdb_mLo_isLoaded = 1U << 19;
inline constexpr gdb_mLo gdb_mLo_privat = 1U << 22;
inline constexpr gdb_mLo gdb_mLo_root = 1U << 23;
inline constexpr gdb_mLo gdb_mLo_sub = 1U << 24;
inline constexpr gdb_mLo gdb_mLo_system = 1U << 25;
inline constexpr gdb_mLo gdb_mLo_dynamic = 1U << 26;
inline constexpr gdb_mLo gdb_mLo_shared = 1U << 27;
inline constexpr gdb_mLo gdb_mLo_classvol = 1U << 28;
inline constexpr gdb_mLo gdb_mLo_netCached = 1U << 29;
inline constexpr gdb_mLo gdb_mLo_fileCached = 1U << 30;
inline constexpr gdb_mLo gdb_mLo_remote = 1U << 31;  ///< In a lookup also: an unknown identity may be fetched.

// Location masks: a lookup accepts an object whose flags share a bit with the mask.
/// The kinds that a node's own tree of names starts in.
inline constexpr gdb_mLo gdb_mLo_ownKinds =
    gdb_mLo_privat | gdb_mLo_root | gdb_mLo_sub | gdb_mLo_system | gdb_mLo_dynamic;
/// The kinds whose objects have their bodies on this node.
inline constexpr gdb_mLo gdb_mLo_localKinds = gdb_mLo_ownKinds | gdb_mLo_shared | gdb_mLo_classvol;
/// All that this node holds, cached copies included. An unknown identity is not fetched.
inline constexpr gdb_mLo gdb_mLo_heldKinds = gdb_mLo_localKinds | gdb_mLo_netCached | gdb_mLo_fileCached;
/// Any object, fetched from its owner if need be.
inline constexpr gdb_mLo gdb_mLo_allKinds = gdb_mLo_heldKinds | gdb_mLo_remote;
static_assert(gdb_mLo_ownKinds == 0x07c00000 && gdb_mLo_localKinds == 0x1fc00000 && gdb_mLo_allKinds == 0xffc00000);

/// Flags of a native object.
using gdb_mNo = orv_tBitMask;
inline constexpr gdb_mNo gdb_mNo_inSibList = 1U << 0;
inline constexpr gdb_mNo gdb_mNo_hasChild = 1U << 1;
inline constexpr gdb_mNo gdb_mNo_inCidList = 1U << 2;
inline constexpr gdb_mNo gdb_mNo_inAliasClientList = 1U << 3;
inline constexpr gdb_mNo gdb_mNo_inMountClientList = 1U << 4;
inline constexpr gdb_mNo gdb_mNo_pendingDelete = 1U << 5;  ///< Unlinked; freed with its last pin or child.
inline constexpr gdb_mNo gdb_mNo_isMountClean = 1U << 6;
inline constexpr gdb_mNo gdb_mNo_swapDelete = 1U << 8;
inline constexpr gdb_mNo gdb_mNo_isSc = 1U << 16;
inline constexpr gdb_mNo gdb_mNo_hasSc = 1U << 17;
inline constexpr gdb_mNo gdb_mNo_bodyDecoded = 1U << 24;  ///< A definition whose bytes have been swapped.
inline constexpr gdb_mNo gdb_mNo_systemCreated = 1U << 25;

/// Flags of a cached object. The low eight name the queue that it is in; a queue carries its own bit.
using gdb_mCo = orv_tBitMask;
inline constexpr gdb_mCo gdb_mCo_cacheLock = 1U << 0;
inline constexpr gdb_mCo gdb_mCo_cacheVol = 1U << 1;
inline constexpr gdb_mCo gdb_mCo_cacheNode = 1U << 2;
inline constexpr gdb_mCo gdb_mCo_cacheCom = 1U << 3;
inline constexpr gdb_mCo gdb_mCo_cacheNew = 1U << 4;
inline constexpr gdb_mCo gdb_mCo_cacheOld = 1U << 5;
inline constexpr gdb_mCo gdb_mCo_cachePend = 1U << 6;
inline constexpr gdb_mCo gdb_mCo_cacheFree = 1U << 7;
inline constexpr gdb_mCo gdb_mCo_isParent = 1U << 8;
inline constexpr gdb_mCo gdb_mCo_classChecked = 1U << 9;
inline constexpr gdb_mCo gdb_mCo_classEqual = 1U << 10;
inline constexpr gdb_mCo gdb_mCo_sancAdd = 1U << 16;
inline constexpr gdb_mCo gdb_mCo_sancAct = 1U << 17;
inline constexpr gdb_mCo gdb_mCo_sancRem = 1U << 18;
inline constexpr gdb_mCo gdb_mCo_inTouchList = 0xff;  ///< In any of the queues.

/// Flags that an object is loaded with.
using dbs_mFlags = orv_tBitMask;
inline constexpr dbs_mFlags dbs_mFlags_isAliasClient = 1U << 0;
inline constexpr dbs_mFlags dbs_mFlags_isMountClient = 1U << 1;
inline constexpr dbs_mFlags dbs_mFlags_isMountClean = 1U << 2;
inline constexpr dbs_mFlags dbs_mFlags_devOnly = 1U << 3;
inline constexpr dbs_mFlags dbs_mFlags_readOnly = 1U << 4;
inline constexpr dbs_mFlags dbs_mFlags_io = 1U << 8;
inline constexpr dbs_mFlags dbs_mFlags_isArrayElem = 1U << 16;
inline constexpr dbs_mFlags dbs_mFlags_hasSubClass = 1U << 17;

/// Flags of a volume.
using gdb_mLv = orv_tBitMask;
inline constexpr gdb_mLv gdb_mLv_isMounted = 1U << 0;
inline constexpr gdb_mLv gdb_mLv_isConnected = 1U << 1;
inline constexpr gdb_mLv gdb_mLv_transAlias = 1U << 2;
inline constexpr gdb_mLv gdb_mLv_transMount = 1U << 3;  ///< Lookups follow the mount clients of this volume.
inline constexpr gdb_mLv gdb_mLv_inVidTable = 1U << 8;
inline constexpr gdb_mLv gdb_mLv_inVnTable = 1U << 9;
inline constexpr gdb_mLv gdb_mLv_inVolList = 1U << 10;
inline constexpr gdb_mLv gdb_mLv_inOwnList = 1U << 11;
inline constexpr gdb_mLv gdb_mLv_isOwned = 1U << 16;
inline constexpr gdb_mLv gdb_mLv_isNative = 1U << 17;
inline constexpr gdb_mLv gdb_mLv_isCached = 1U << 18;
inline constexpr gdb_mLv gdb_mLv_isLoaded = 1U << 19;
inline constexpr gdb_mLv gdb_mLv_privat = 1U << 22;
inline constexpr gdb_mLv gdb_mLv_root = 1U << 23;
inline constexpr gdb_mLv gdb_mLv_sub = 1U << 24;
inline constexpr gdb_mLv gdb_mLv_system = 1U << 25;
inline constexpr gdb_mLv gdb_mLv_dynamic = 1U << 26;
inline constexpr gdb_mLv gdb_mLv_shared = 1U << 27;
inline constexpr gdb_mLv gdb_mLv_classvol = 1U << 28;
inline constexpr gdb_mLv gdb_mLv_netCached = 1U << 29;
inline constexpr gdb_mLv gdb_mLv_fileCached = 1U << 30;
inline constexpr gdb_mLv gdb_mLv_remote = 1U << 31;
inline constexpr gdb_mLv gdb_mLv_inherited = 0xffff0000;  ///< What a volume hands on to its objects' `gdb_mLo`.

/// Flags of a native volume.
using gdb_mNv = orv_tBitMask;
inline constexpr gdb_mNv gdb_mNv_isMountedOn = 1U << 0;

/// How a volume is being loaded.
using gdb_mLoad = orv_tBitMask;
inline constexpr gdb_mLoad gdb_mLoad_native = 1U << 0;
inline constexpr gdb_mLoad gdb_mLoad_netCached = 1U << 1;
inline constexpr gdb_mLoad gdb_mLoad_fileCached = 1U << 2;
inline constexpr gdb_mLoad gdb_mLoad_privat = 1U << 3;
inline constexpr gdb_mLoad gdb_mLoad_loaded = 1U << 4;

/// Flags of a node.
using gdb_mNode = orv_tBitMask;
inline constexpr gdb_mNode gdb_mNode_connected = 1U << 0;
inline constexpr gdb_mNode gdb_mNode_active = 1U << 1;
inline constexpr gdb_mNode gdb_mNode_up = 1U << 2;

/// Flags of a sub-class object.
using gdb_mSc = orv_tBitMask;
inline constexpr gdb_mSc gdb_mSc_inScList = 1U << 0;
inline constexpr gdb_mSc gdb_mSc_inScTab = 1U << 1;
inline constexpr gdb_mSc gdb_mSc_inSibList = 1U << 2;
inline constexpr gdb_mSc gdb_mSc_inCidList = 1U << 3;
inline constexpr gdb_mSc gdb_mSc_isSc = 1U << 16;
inline constexpr gdb_mSc gdb_mSc_hasSc = 1U << 17;
inline constexpr gdb_mSc gdb_mSc_isParentSc = 1U << 18;
inline constexpr gdb_mSc gdb_mSc_isArrayElem = 1U << 19;

/// Flags of a cached class version.
using gdb_mCclass = orv_tBitMask;
inline constexpr gdb_mCclass gdb_mCclass_equal = 1U << 0;      ///< The same as this node's version.
inline constexpr gdb_mCclass gdb_mCclass_nrConv = 1U << 1;     ///< The native-to-remote table exists.
inline constexpr gdb_mCclass gdb_mCclass_rnConv = 1U << 2;     ///< The remote-to-native table exists.
inline constexpr gdb_mCclass gdb_mCclass_cacheLock = 1U << 3;  ///< Pinned.
