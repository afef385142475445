// What the network handler does to keep the node's picture of other nodes true. `sts` may be null.
#pragma once

#include "db/gdb.h"
#include "messaging/qcom.h"
#include "protocol/net.h"

// The caller holds the database lock.

/// Makes `vp` a cached volume that `np` owns. Null with `GDB__DUPLADD` if another node owns it.
gdb_sVolume* cvolcm_ConnectVolume(orv_tStatus* sts, gdb_sVolume* vp, const net_sGvolume* gvp, gdb_sNode* np);

/// Records which version of a class volume `np` uses. The first report of a volume holds.
void cvolcm_AddClassVolume(orv_tStatus* sts, gdb_sNode* np, const net_sGvolume* vp);

/// Flushes every volume of another node, and forgets its class volumes.
void cvolcm_FlushNode(orv_tStatus* sts, gdb_sNode* np);

/// Drops the cached objects of a volume and disconnects it.
void cvolcm_FlushVolume(orv_tStatus* sts, gdb_sVolume* vp);

/// Drops the cached objects of a node's volumes, which stay connected.
void cvolcm_ExternVolumeFlush(gdb_sNode* np);

/// Frees the oldest records until the free queue is at its lower mark, or `cacheOld` is empty.
void cvolcm_TrimOld();

// Each applies the change notice in `get->data`, and takes the database lock itself. Only cached copies change, and one
// that cannot follow the change is dropped, to be fetched again when it is needed.

void cvolcm_CreateObject(const qcom_sGet* get);
void cvolcm_DeleteObject(const qcom_sGet* get);
void cvolcm_MoveObject(const qcom_sGet* get);
void cvolcm_RenameObject(const qcom_sGet* get);
