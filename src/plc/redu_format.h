// The messages between twin nodes. They travel as they lie in memory: twins are of one architecture.
#pragma once

#include "base/types.h"

enum redu_eMsgType : orv_tUInt32 {
  redu_eMsgType_Table = 0,
  redu_eMsgType_Cyclic = 1,
  redu_eMsgType_TableRequest = 2,
  redu_eMsgType_TableVersionRequest = 3,
  redu_eMsgType_TableVersion = 4,
};

/// How every message begins, and all there is of a request.
struct redu_sHeader {
  redu_eMsgType type;
};

/// Followed by `attributes` elements.
struct redu_sTableMsgHeader {
  redu_sHeader h;
  orv_tUInt32 size;  ///< Of the elements.
  orv_tUInt32 attributes;
  orv_tUInt32 filler;
  orv_tTime version;
};
static_assert(sizeof(redu_sTableMsgHeader) == 32 && offsetof(redu_sTableMsgHeader, version) == 16);

struct redu_sTableMsgElement {
  orv_sAttrRef aref;
  orv_tUInt32 size;  ///< Of the attribute's value.
};
static_assert(sizeof(redu_sTableMsgElement) == 28);

/// Of a cyclic message. Followed by the values of the table of that version, in its order and without gaps.
struct redu_sMsgHeader {
  redu_sHeader h;
  orv_tUInt32 size;  ///< Of the values.
  orv_tTime version;
};
static_assert(sizeof(redu_sMsgHeader) == 24 && offsetof(redu_sMsgHeader, version) == 8);

struct redu_sTableVersionMsg {
  redu_sHeader h;
  orv_tUInt32 filler;
  orv_tTime version;
};
static_assert(sizeof(redu_sTableVersionMsg) == 24 && offsetof(redu_sTableVersionMsg, version) == 8);
