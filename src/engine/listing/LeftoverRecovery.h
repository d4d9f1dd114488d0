#pragma once

#include <set>
#include <string>

#include "listing/FolderNode.h"

namespace pairsift {

// Puts back the files that a deletion or an undo cut short (a kill, a power loss)
// left under a private name: each goes back under its own name, never over
// another file; where it cannot, it stays listed under the private name and is
// noted in its folder's leftovers. Only a regular file, never a link: nothing
// else ever wears such a name of ours. A copy moved aside for a hard link goes
// back over its own name where that holds a file of the same bytes with another
// name: the link made before the run was cut short, which loses nothing.
class LeftoverRecovery {
  public:
    // For a folder just read from fd, its entries not yet sorted.
    static void PutBack(FolderNode& node, int fd);

  private:
    // names: the folder's names as they are now, kept so.
    static void PutBackOne(FolderNode& node, platform::DirectoryEntry& entry,
                           std::set<std::string>& names, int fd);
    // A copy left aside by a hard link cut short, over the link its own name
    // holds by then; false where that name holds anything else.
    static bool PutBackOverLink(FolderNode& node, platform::DirectoryEntry& entry,
                                const std::string& own, int fd);
};

}  // namespace pairsift
