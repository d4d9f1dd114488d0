// What became of one file that was to be taken back from the Trash.
#pragma once

#include <cstdint>

namespace pairsift {

enum class RestoreVerdict : std::uint8_t {
    Restored,       // back at its place, its .trashinfo removed
    PlaceTaken,     // stays in the Trash: another file has its name now
    GoneFromTrash,  // not in the Trash any more (emptied, restored, or another file there)
    Failed,         // stays in the Trash: the system refused, or its folder is gone or
                    // is a link now (error says which)
};

struct RestoreOutcome {
    RestoreVerdict verdict = RestoreVerdict::Failed;
    int error = 0;
};

}  // namespace pairsift
