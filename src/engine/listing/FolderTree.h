#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/FileIdentity.h"
#include "core/FileListing.h"
#include "listing/FolderNode.h"
#include "listing/FolderWalk.h"

namespace pairsift {

// The folders a walk read, from the named folder down, and the listing made from
// them on the calling thread: depth first, each folder's entries in byte order of
// their names, as if one reader had walked the tree alone. A folder is listed as
// soon as it and every folder before it are read, and its entries are let go once
// listed, so the tree never holds much more than the folders being read.
class FolderTree {
  public:
    FolderNode& Top() { return top_; }

    // Starts listing the tree's files into list, once the named folder is read:
    // root is its path, ending in "/". options' unreadable and leftover are told
    // in listing order.
    void StartListing(FileListing& list, const std::string& root, const WalkOptions& options);
    // Lists what the folders read so far allow; a folder not yet read holds back
    // what follows it. With links followed, nothing is listed before ListRest: a
    // folder a link leads to is listed there only if no folder of the whole tree
    // reaches it without one.
    void ListRead() { List(false); }
    // Lists the rest, once every folder is read.
    void ListRest() { List(true); }

  private:
    struct Frame {
        FolderNode* node;
        FileListing::Folder folder;
        std::size_t pathLength;
        std::size_t next = 0;   // its next entry
        std::size_t child = 0;  // the node of its next folder entry
        // A folder below it was passed over: readers may still climb from below
        // that one through this folder and those above.
        bool holds = false;
    };
    // Where a listing stands.
    struct Listing {
        FileListing& list;
        const WalkOptions& options;
        std::set<FileIdentity> real;  // with links followed: reached without one
        std::set<FileIdentity> visited;
        std::string path;  // of the folder on top of the stack
        std::vector<Frame> stack;
    };

    void List(bool all);
    // Whether the folder at the listing's path is listed; if so, it is on top of
    // the stack.
    bool Enter(FolderNode& node, const std::string& name);
    void Leave();
    static std::set<FileIdentity> ReachedWithoutLinks(const FolderNode& top);

    FolderNode top_;
    std::optional<Listing> at_;
    // Folders read but not listed (a loop, a second way to one folder), and the
    // folders above them: readers may still be reading below, climbing through
    // them, so they stay until the tree goes, their entries let go.
    std::vector<std::unique_ptr<FolderNode>> passedOver_;
};

}  // namespace pairsift
