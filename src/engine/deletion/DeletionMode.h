#pragma once

#include <cstdint>

namespace pairsift {

// What becomes of a proven file: deleted for good, or moved to the desktop's Trash
// (from where any file manager restores it); or it keeps its name and gives its
// space back, its data shared with the other file's (Share: a later write to
// either stays its own) or its name made a hard link of the other file (Link:
// one file under two names from then on).
enum class DeletionMode : std::uint8_t { Delete, Trash, Share, Link };

}  // namespace pairsift
