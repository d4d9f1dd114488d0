#pragma once

#include <cstdint>
#include <string>

#include "core/ListedFile.h"

namespace pairsift {

// A file that a deletion moved to the Trash: enough to put it back.
struct TrashedFile {
    // The trash folder (holding files/ and info/), and the file's name in files/.
    std::string trashFolder;
    std::string entryName;
    // Where it was, as the check listed it: its path, reached again from the named
    // folder through real folders only, and its identity, which the move kept.
    ListedFile original;
    // Its change time once in the Trash, which nothing but a move or a change
    // alters: a file that got its inode number after it was removed has another.
    std::int64_t changedNs = 0;
    // The folder it was in: a folder renamed into that place since, or one a link
    // leads to now, is another one.
    FileIdentity folder;
};

}  // namespace pairsift
