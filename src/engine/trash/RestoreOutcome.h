// What became of one file that was to be taken back from the Trash.
#pragma once

#include <cstdint>

namespace pairsift {

enum class RestoreVerdict : std::uint8_t {
    Restored,        // back at its place, its .trashinfo removed
    PlaceTaken,      // stays in the Trash: another file has its name now
    GoneFromTrash,   // not in the Trash any more (emptied, restored, or another file there)
    Failed,          // not restored (error says why): the system refused, its folder is gone
                     // or is a link now, or what left the Trash for a moment could not go
                     // back, as another file took its name there meanwhile (EEXIST)
    ChangedInTrash,  // stays in the Trash: the file there has its identity but was changed
                     // since (its mode, owner or links), or is another file given its inode
                     // number: not proven the one put there
    FolderReplaced,  // stays in the Trash: the folder at its place is not the one it left
                     // (another folder renamed there, or a link that leads elsewhere now)
};

struct RestoreOutcome {
    RestoreVerdict verdict = RestoreVerdict::Failed;
    int error = 0;  // for Failed, the system's error
};

}  // namespace pairsift
