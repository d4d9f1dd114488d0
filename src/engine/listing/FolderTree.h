#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "core/FileIdentity.h"
#include "core/FileListing.h"
#include "listing/FolderNode.h"
#include "listing/FolderWalk.h"

namespace pairsift {

// The folders a walk read, from the named folder down, and the listing made from
// them once every reader is done: depth first, each folder's entries in byte
// order of their names, as if one reader had walked the tree alone.
class FolderTree {
  public:
    FolderNode& Top() { return top_; }

    // Appends the tree's files under root (the named folder's path, ending in
    // "/"), telling options' unreadable and leftover in listing order. Each
    // folder's nodes are let go once listed.
    void AppendTo(FileListing& list, const std::string& root, const WalkOptions& options);

  private:
    struct Frame {
        FolderNode* node;
        std::size_t pathLength;
        std::size_t next = 0;   // its next entry
        std::size_t child = 0;  // the node of its next folder entry
    };
    // Where a listing stands.
    struct Listing {
        const WalkOptions& options;
        std::set<FileIdentity> real;  // with links followed: reached without one
        std::set<FileIdentity> visited;
        std::string path;  // of the folder on top of the stack
        std::vector<Frame> stack;
    };

    // Whether the folder at the listing's path is listed; if so, it is on top of
    // the stack.
    static bool Enter(FolderNode& node, Listing& at);
    static std::size_t CountFiles(const FolderNode& top);
    static std::set<FileIdentity> ReachedWithoutLinks(const FolderNode& top);

    FolderNode top_;
};

}  // namespace pairsift
