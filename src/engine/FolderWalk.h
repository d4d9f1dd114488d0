#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "KTStringList.h"

namespace pairsift {

struct WalkOptions {
    // Off: links below the named folder are neither listed nor entered, so every
    // listed file lies in a real folder under it. The named folder is always followed.
    bool followLinks = false;
    // How many folders are kept open at once to open their subfolders from; past
    // that, subfolders are reached from the named folder, name by name.
    std::size_t maxOpenFolders = 64;
    // Folders read at once; 1 reads them one after another on the calling thread.
    unsigned threads = 1;
    // Told of each folder that cannot be opened or read, and of each entry that
    // vanished before it could be looked at, with the errno.
    std::function<void(const std::string& path, int error)> unreadable;
};

// Appends every regular file under folder (which ends in "/"), depth first: the
// files of a subfolder stand where the subfolder's entry stands. Each folder's
// entries are taken in byte order of their names, so a listing is the same on
// every machine, and for any number of readers. Each folder is opened relative to
// its parent's descriptor, so a folder swapped for a link during the walk is not
// entered, and depth is not limited by the system's path length. A folder that
// cannot be read adds nothing; a folder met a second time (a loop) is not walked
// again. tick is called on the calling thread between folders, or every few
// milliseconds while readers work.
void ListFilesRecursive(KTStringList& list, const std::string& folder,
                        const std::function<void()>& tick = {}, const WalkOptions& options = {});

}  // namespace pairsift
