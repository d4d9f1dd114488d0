#pragma once

#include <cstdint>

#include "listing/FolderNode.h"
#include "listing/FolderWalk.h"

namespace pairsift {

// What of one folder the walk takes: whether an open folder is entered at all,
// and of its entries which are left out (the user's exclude rules, Trash folders)
// and which subfolders are walked into.
class EntryFilter {
  public:
    explicit EntryFilter(const WalkOptions& options) : options_(options) {}

    // Whether the identified folder open at fd is no folder to list: a Trash the
    // walk was told of or a link leads into, or a folder inside itself (a loop).
    bool Skips(const FolderNode& node, int fd) const;

    // Before the entries of a folder are looked at: marks those the user's exclude
    // rules leave out, and the files of a kind not wanted, as neither listed nor
    // entered. Returns how many files it passed over for their kind: they count as
    // files read.
    std::uint64_t LeaveOut(FolderNode& node) const;

    // For the sorted entries of the folder open at fd, once looked at: marks the
    // Trash folders as neither listed nor entered, adds a child node per subfolder
    // to walk, and returns how many regular files it keeps.
    std::uint64_t Sift(FolderNode& node, int fd) const;

  private:
    void Exclude(FolderNode& node) const;

    const WalkOptions& options_;
};

}  // namespace pairsift
