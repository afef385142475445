// The steps that creating and attaching the database have in common.
#pragma once

#include "db/gdb.h"

namespace orv::db {

inline constexpr std::size_t kLockSectionSize = 16;

/// The size of the network handler's alarm-notification server record, whose fields are its own affair.
inline constexpr orv_tUInt32 kSanServerSize = 128;

/// Raises the counts to their minima, derives the pool sizes from them, and logs the result.
void evaluate_sizes(gdb_sInit& init);

/// Makes a zeroed root the process's `gdbroot`, and frees the one before.
gdb_sLocal& new_root();

/// Frees `gdbroot` after a failure, and gives the null that it then is.
gdb_sLocal* discard_root();

/// False if `TMPDIR` is too long.
bool build_paths(gdb_sLocal& root);

/// Attaches the two pools and the directory; what is missing is made with the pool sizes in `init`.
void open_pools(gdb_sLocal& root, const gdb_sInit& init);

/// Describes the tables and the tree in a new directory.
void define_tables(gdb_sLocal& root);

/// Makes the process's mutex and its handles of the tables and the tree. Under the database lock.
orv_tStatus mapLocalDb(gdb_sLocal& root);

}  // namespace orv::db
