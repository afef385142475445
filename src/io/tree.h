// Building and freeing a context's tree of agents, racks and cards.
#pragma once

#include "io/io.h"

namespace orv::io {

enum class TreePurpose {
  kScan,
  kSwapOnly,  ///< Only objects with a Swap method, with no other method but Close, and without channels.
};

/// Adds the objects that the context serves, from the Node object down. Only a failure at the Node object itself is
/// returned. Any other is logged and leaves out what would have followed on its level: one bad rack must not stop the
/// node's other I/O.
orv_tStatus build_tree(io_sCtx& ctx, orv_tOid node, TreePurpose purpose);

/// Frees the drivers' data, drops the links and frees the records. Calls no method.
void free_tree(io_sCtx& ctx);

}  // namespace orv::io
