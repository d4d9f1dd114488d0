#pragma once

#include <cstdint>

namespace pairsift {

// What becomes of a proven file: deleted for good, or moved to the desktop's Trash
// (from where any file manager restores it).
enum class DeletionMode : std::uint8_t { Delete, Trash };

}  // namespace pairsift
