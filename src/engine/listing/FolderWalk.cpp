#include "listing/FolderWalk.h"

#include "listing/FolderWalker.h"

namespace pairsift {

void ListFilesRecursive(FileListing& list, const std::string& folder,
                        const std::function<void()>& tick, const WalkOptions& options) {
    FolderWalker(list, tick, options).Walk(folder);
}

}  // namespace pairsift
