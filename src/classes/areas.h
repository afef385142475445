// The 32 objects in which a node's signals keep their values.
//
// A value area is an array with one element for each signal of its kind, at the signal's `ValueIndex`. The kind's init
// area holds, at the same index, a reference to the signal's `InitialValue`.
#pragma once

#include <array>

#include "classes/identities.h"
#include "classes/plc.h"

namespace orv {

/// The sixteen value areas come first.
enum class Area {
  kAi,
  kAo,
  kAv,
  kCa,
  kCo,
  kDi,
  kDo,
  kDv,
  kIi,
  kIo,
  kIv,
  kATv,
  kDTv,
  kSv,
  kBi,
  kBo,
  kAvInit,
  kDvInit,
  kIvInit,
  kAiInit,
  kDiInit,
  kIiInit,
  kAoInit,
  kDoInit,
  kIoInit,
  kATvInit,
  kDTvInit,
  kSvInit,
  kBiInit,
  kBiInitSize,
  kBoInit,
  kBoInitSize,
};

struct AreaDefinition {
  const char* name;
  orv_tCid cid;
  orv_tUInt32 element_size;
  orv_tUInt32 orv_sClass_IOHandler::*count;  ///< Where the IOHandler holds the number of elements in use.

  /// The bytes in use on a node whose signals have been counted into `handler`.
  constexpr orv_tUInt32 size(const orv_sClass_IOHandler& handler) const { return handler.*count * element_size; }
};

/// In the order of `Area`. The init areas of times and strings are as large as their value areas, although an entry
/// takes 8 bytes there too.
inline constexpr std::array<AreaDefinition, 32> kAreas = {{
    {"orvNode-active-io-ai", orv_eClass_AiArea, 4, &orv_sClass_IOHandler::AiCount},
    {"orvNode-active-io-ao", orv_eClass_AoArea, 4, &orv_sClass_IOHandler::AoCount},
    {"orvNode-active-io-av", orv_eClass_AvArea, 4, &orv_sClass_IOHandler::AvCount},
    {"orvNode-active-io-ca", orv_eClass_CaArea, 4, &orv_sClass_IOHandler::CoCount},
    {"orvNode-active-io-co", orv_eClass_CoArea, 4, &orv_sClass_IOHandler::CoCount},
    {"orvNode-active-io-di", orv_eClass_DiArea, 4, &orv_sClass_IOHandler::DiCount},
    {"orvNode-active-io-do", orv_eClass_DoArea, 4, &orv_sClass_IOHandler::DoCount},
    {"orvNode-active-io-dv", orv_eClass_DvArea, 4, &orv_sClass_IOHandler::DvCount},
    {"orvNode-active-io-ii", orv_eClass_IiArea, 4, &orv_sClass_IOHandler::IiCount},
    {"orvNode-active-io-io", orv_eClass_IoArea, 4, &orv_sClass_IOHandler::IoCount},
    {"orvNode-active-io-iv", orv_eClass_IvArea, 4, &orv_sClass_IOHandler::IvCount},
    {"orvNode-active-io-atv", orv_eClass_ATvArea, 16, &orv_sClass_IOHandler::ATvCount},
    {"orvNode-active-io-dtv", orv_eClass_DTvArea, 16, &orv_sClass_IOHandler::DTvCount},
    {"orvNode-active-io-sv", orv_eClass_SvArea, 80, &orv_sClass_IOHandler::SvCount},
    {"orvNode-active-io-bi", orv_eClass_BiArea, 1, &orv_sClass_IOHandler::BiSize},
    {"orvNode-active-io-bo", orv_eClass_BoArea, 1, &orv_sClass_IOHandler::BoSize},
    {"orvNode-active-io-av_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::AvCount},
    {"orvNode-active-io-dv_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::DvCount},
    {"orvNode-active-io-iv_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::IvCount},
    {"orvNode-active-io-ai_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::AiCount},
    {"orvNode-active-io-di_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::DiCount},
    {"orvNode-active-io-ii_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::IiCount},
    {"orvNode-active-io-ao_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::AoCount},
    {"orvNode-active-io-do_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::DoCount},
    {"orvNode-active-io-io_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::IoCount},
    {"orvNode-active-io-atv_init", orv_eClass_InitArea, 16, &orv_sClass_IOHandler::ATvCount},
    {"orvNode-active-io-dtv_init", orv_eClass_InitArea, 16, &orv_sClass_IOHandler::DTvCount},
    {"orvNode-active-io-sv_init", orv_eClass_InitArea, 80, &orv_sClass_IOHandler::SvCount},
    {"orvNode-active-io-bi_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::BiCount},
    {"orvNode-active-io-bi_initsize", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::BiCount},
    {"orvNode-active-io-bo_init", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::BoCount},
    {"orvNode-active-io-bo_initsize", orv_eClass_InitArea, 8, &orv_sClass_IOHandler::BoCount},
}};

constexpr const AreaDefinition& definition_of(Area area) { return kAreas[static_cast<std::size_t>(area)]; }

}  // namespace orv
