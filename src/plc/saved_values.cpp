/*
 * Copies values between the shared areas and the signals' initial values, in either direction.
 * Both public functions go through one walk, `for_each_value`, and differ only in which way their
 * visitor copies, so the same set of values is saved and set again. The walk reaches an initial
 * value through a database pointer that is kept in an area parallel to the values.
 */
#include "plc/saved_values.h"

#include <cstring>

#include "access/gdh.h"

namespace orv::plc {
namespace {

using enum Area;

constexpr struct {
  Area values;
  Area initial_values;
} kWordKinds[] = {{kAv, kAvInit}, {kIv, kIvInit}, {kDv, kDvInit}, {kAi, kAiInit}, {kAo, kAoInit},
                  {kDi, kDiInit}, {kDo, kDoInit}, {kIi, kIiInit}, {kIo, kIoInit}};

constexpr struct {
  Area values;
  Area initial_values;
  Area places;  ///< Of each element: its offset in the high half of a word, its size in the low.
} kBlockKinds[] = {{kBi, kBiInit, kBiInitSize}, {kBo, kBoInit, kBoInitSize}};

/// Calls `visit(cell, initial_value, size)` for every value that is kept.
template <class Visit>
void for_each_value(const plc_sArea& areas, Visit visit) {
  for (const auto& kind : kWordKinds) {
    const std::span cells = areas[kind.values].as<orv_tUInt32>();
    const std::span references = areas[kind.initial_values].as<orv_tRtdbRef>();
    for (std::size_t i = 0; i < cells.size(); ++i) {
      // A pointer that translates to null leaves its cell out, in both directions.
      if (void* initial = gdh_TranslateRtdbPointer(references[i])) visit(&cells[i], initial, sizeof cells[i]);
    }
  }

  for (const auto& kind : kBlockKinds) {
    const std::span bytes = areas[kind.values].as<std::byte>();
    const std::span references = areas[kind.initial_values].as<orv_tRtdbRef>();
    const std::span places = areas[kind.places].as<orv_tUInt64>();
    for (std::size_t i = 0; i < references.size(); ++i) {
      // A place of 0x0000000800000004 means 4 bytes from offset 8.
      const std::size_t offset = places[i] >> 32;
      const std::size_t size = static_cast<orv_tUInt32>(places[i]);
      // Both halves are below 2^32, so their sum cannot wrap in 64 bits. A place that is empty or
      // runs past the area is passed over.
      if (size == 0 || offset + size > bytes.size()) continue;
      if (void* initial = gdh_TranslateRtdbPointer(references[i])) visit(&bytes[offset], initial, size);
    }
  }
}

}  // namespace

void set_values(const plc_sProcess* pp) {
  for_each_value(pp->base, [](void* cell, const void* initial, std::size_t size) { std::memcpy(cell, initial, size); });
}

void save_values(const plc_sProcess* pp) {
  for_each_value(pp->base, [](const void* cell, void* initial, std::size_t size) { std::memcpy(initial, cell, size); });
}

}  // namespace orv::plc
