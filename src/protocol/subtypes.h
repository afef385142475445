// Whole messages by their subtype: coding them, and checking the length of one that came from outside.
#pragma once

#include <bit>

#include "base/bytes.h"
#include "protocol/net.h"

namespace orv::protocol {

inline constexpr auto kNetMessage = static_cast<qcom_eBtype>(net_cMsgClass);

constexpr qcom_sType type_of(net_eMsg subtype) { return {kNetMessage, static_cast<qcom_eStype>(subtype)}; }
constexpr net_eMsg subtype_of(qcom_sType type) { return static_cast<net_eMsg>(type.s); }

/// True for the subtypes that travel, which `net_eMsg_volumes7` does not. The calls below take that one too.
constexpr bool travels(net_eMsg subtype) { return subtype > net_eMsg__ && subtype < net_eMsg_; }

/// `size`, padded to whole words.
constexpr std::uint64_t padded(std::uint64_t size) { return (size + 3) / 4 * 4; }

/// Writes the XDR form of `record` to `wire`, which may be the record itself. False if it does not fit, or if the
/// subtype does not travel between byte orders.
bool encode(net_eMsg subtype, void* record, ByteSpan wire);

/// The reverse, in place.
bool decode(net_eMsg subtype, ByteSpan message);

/// Whether a message in the own byte order holds its fixed part and all that its count announces. A failure reply may
/// end after its status, and a `net_sGetCclassR` after a true `equal`.
bool is_complete(net_eMsg subtype, ByteView message);

/// In the `net_sGetGclassR` of an older peer, the body's header and each attribute have four zero bytes in front. If
/// `reply`, which is still in the sender's byte order, is such a one, removes them. Returns what is left of it.
ByteSpan close_older_gaps(ByteSpan reply, std::endian order);

}  // namespace orv::protocol
