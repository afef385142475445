// The mutex and condition calls of threads/thread.h under their second set of names.
#pragma once

#include "threads/thread.h"

inline orv_tStatus sync_MutexInit(thread_sMutex* mp) { return thread_MutexInit(mp); }
inline orv_tStatus sync_MutexLock(thread_sMutex* mp) { return thread_MutexLock(mp); }
inline orv_tStatus sync_MutexUnlock(thread_sMutex* mp) { return thread_MutexUnlock(mp); }
inline orv_tStatus sync_CondSignal(thread_sCond* cp) { return thread_CondSignal(cp); }

/// This condition goes by the wall clock, so it does not suit `thread_CondTimedWait`.
orv_tStatus sync_CondInit(thread_sCond* cp);
