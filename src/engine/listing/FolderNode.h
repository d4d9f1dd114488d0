#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/FileIdentity.h"
#include "core/PrivateName.h"
#include "listing/CountedFd.h"
#include "platform/Platform.h"

namespace pairsift {

// One folder of the walk's tree: read (in any order, by any reader), then listed
// in depth-first order by the caller's thread as soon as the folders before it
// are.
struct FolderNode {
    // A file under a private name of ours that stays there, and why.
    struct Leftover {
        std::string name;
        LeftoverCause cause = LeftoverCause::NameTaken;
        int error = 0;
    };

    std::string name;  // empty for the named folder itself
    FolderNode* parent = nullptr;
    FileIdentity identity;
    int error = 0;             // errno of the open or of a read that failed part-way
    bool opened = false;       // opened and identified
    bool skip = false;         // not a folder to list: a link swapped in, a loop, a Trash
    bool throughLink = false;  // it, or a folder above it, was reached through a link
    bool link = false;         // its own entry is a link
    // The folder's descriptor while jobs of its subfolders hold it; set before
    // they are queued and never again, so readers of its descendants may look.
    std::weak_ptr<CountedFd> open;
    std::vector<platform::DirectoryEntry> entries;
    // How many entries its listing had, those the listing will pass over too: the
    // units of work its reading is judged by.
    std::size_t entriesRead = 0;
    std::vector<std::unique_ptr<FolderNode>> children;  // one per folder entry, in order
    std::vector<Leftover> leftovers;                    // in byte order of the names found
    // Set once no reader touches its entries and children any more: from then on
    // the listing may take them, and let them go.
    std::atomic<bool> read{false};

    void MarkRead() { read.store(true, std::memory_order_release); }
};

}  // namespace pairsift
