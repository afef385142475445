// The database access API: the calls that find, read, write, link and navigate objects, on this node or on their owner.
//
// What holds for every call:
// - gdh_Init has succeeded before it. From then on any thread may call.
// - It takes the process's database mutex and the node-wide database lock itself, so the caller holds neither, and a
//   scan makes no calls. While a call waits for another node (20 s at most) the process's other calls wait too.
// - Success is any odd status, often HASH__SUCCESS or MVOL__SUCCESS: test with orv::ok.
// - Outputs are written only on success, unless the call says otherwise. No pointer may be null unless it says so;
//   most calls answer a null one with GDH__BADARG.
// - A name that is not well formed gives the parser's CDH__ status, one that names nothing HASH__NOTFOUND.
// - Lists are allocated with malloc and freed by the caller. GDH__INSVIRMEM means that nothing was allocated.
#pragma once

#include "access/class_info.h"
#include "access/lifecycle.h"
#include "access/names.h"
#include "access/navigation.h"
#include "access/node.h"
#include "access/references.h"
#include "access/text_forms.h"
#include "access/values.h"
#include "base/codes.h"
#include "base/status.h"
#include "classes/identities.h"
