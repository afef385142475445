// A server's side of the protocol, whatever the transport: from the PDU of a request to that of its answer.
#pragma once

#include <atomic>
#include <vector>

#include "drivers/modbus/frames.h"
#include "io/io.h"
#include "threads/thread.h"

namespace orv::modbus {

/// An attribute of an object that a server's threads use, each access to which must be atomic.
template <class Attribute>
std::atomic_ref<Attribute> shared(Attribute& attribute) {
  return std::atomic_ref(attribute);
}

/// The words of a module's digital channels, counted in bytes from the beginning of their part.
struct DigitalGroup {
  std::size_t offset = 0;
  std::size_t size = 0;
};

/// One direction of a module's data, and the addresses at which it begins.
struct Part {
  ByteSpan area;
  DigitalGroup digital;
  orv_tUInt32* register_address = nullptr;  ///< With `bit_address`: an attribute of the module, or null for 0.
  orv_tUInt32* bit_address = nullptr;
};

struct io_sServerModuleLocal {
  orv_tUInt16* unit_id;  ///< The module's attribute.
  Part input;            ///< What clients write.
  Part output;           ///< What clients read.
};

/// The two flags of the node that stop its I/O, which no pass then tells a server.
struct IoFlags {
  orv_tBoolean* emergency_break = nullptr;  ///< The Node's `EmergBreakTrue`, or null for never set.
  orv_tBoolean* runs = nullptr;             ///< The IOHandler's `IOReadWriteFlag`, or null for always set.

  static IoFlags of(const io_sCtx& ctx) { return {&ctx.Node->EmergBreakTrue, &ctx.IOHandler->IOReadWriteFlag}; }
};

/// What a server serves. Only the bytes of the parts change once its threads run.
struct Service {
  const Transport* transport = nullptr;
  std::vector<io_sServerModuleLocal> modules;
  thread_sMutex* mutex = nullptr;  ///< Guards those bytes; null if no other thread uses them.
  IoFlags io;
};

/// Carries out `request` for the first module with `unit_id`, and writes the answer or the exception into `buffer`.
/// Takes the mutex. Any bytes are a request; only none at all get an empty answer. While the node's I/O is stopped
/// every request but one for the identification gets exception 4: no pass moves the parts' bytes to or from the
/// signals then, so a client would read values that no longer change, and write what no program takes.
ByteView serve(const Service& service, std::uint8_t unit_id, ByteView request, FrameBuffer& buffer);

// Bits are counted from the least significant one of the first byte. `sh` is 0 to 7.

/// Copies `quant` bits from bit `sh` of `in` to bit 0 of `out`, and clears the rest of the last byte.
void mb_shift_read(const std::uint8_t* in, std::uint8_t* out, int sh, int quant);

/// Copies `quant` bits from bit 0 of `in` to bit `sh` of `out`, whose other bits stay.
void mb_shift_write(const std::uint8_t* in, std::uint8_t* out, int sh, int quant);

}  // namespace orv::modbus
