#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/FileIdentity.h"
#include "core/FileListing.h"
#include "core/PrivateName.h"
#include "listing/ExcludeRules.h"

namespace pairsift {

// What a left-out entry was, as far as its folder's listing tells.
enum class LeftOut : std::uint8_t { File, Folder, Unknown };

struct WalkOptions {
    // Off: links below the named folder are neither listed nor entered, so every
    // listed file lies in a real folder under it. The named folder is always followed.
    bool followLinks = false;
    // How many folders are kept open at once to open their subfolders from; 0: as
    // many as the process's descriptor limit leaves room for. Past that, a
    // subfolder is reached by name from its nearest ancestor still open.
    std::size_t maxOpenFolders = 0;
    // Folders read at once; 1 reads them one after another on the calling thread.
    // Fewer run when the descriptor limit leaves no room for them.
    unsigned ioThreads = 1;
    // Once requested, the walk ends within a request or two of each reader and
    // throws CheckStopped.
    std::stop_token stop;
    // Folders below the named folder that are neither listed nor entered (the
    // home Trash), by identity.
    std::vector<FileIdentity> skipFolders;
    // Folders below the named folder that are neither listed nor entered where a
    // mount shows them (a folder of a Trash bound elsewhere), by identity; where
    // they are met below their Trash they are walked as any folder.
    std::vector<FileIdentity> skipMountTops;
    // With links followed: whether a folder a link leads to (an open descriptor)
    // is, or lies in, a Trash; such a folder is neither listed nor entered. Called
    // by any reader.
    std::function<bool(int folder)> inTrash;
    // Entries below the named folder left out by name: a folder is not entered, a
    // file not listed. Read by every reader at once, so it must not change.
    const ExcludeRules* exclude = nullptr;
    // When set, a regular file whose name it refuses is neither looked at nor
    // listed, nor told of when it cannot be looked at: the caller would leave it
    // out anyway, and on a share each look is a request. Called by any reader.
    std::function<bool(std::string_view name)> wantedFile;
    // Told, on the calling thread and in listing order, of each folder that cannot
    // be opened or read (its path ends in "/") and of each entry that cannot be
    // looked at, with the errno. An entry that vanished (ENOENT) is not told of.
    std::function<void(const std::string& path, LeftOut kind, int error)> unreadable;
    // Told, on the calling thread and in listing order, of each file found under a
    // private name of ours (a deletion or an undo cut short) that could not be put
    // back under its own name; it is listed under the private name.
    std::function<void(const std::string& path, LeftoverCause cause, int error)> leftover;
    // When set, raised by the files each folder read holds (left-out ones not), as
    // the readers go: a figure to show during the walk, ahead of the listing,
    // which takes each folder once every folder before it is read.
    std::atomic<std::uint64_t>* filesRead = nullptr;
};

// Appends every regular file under folder (which ends in "/"), depth first: the
// files of a subfolder stand where the subfolder's entry stands. Each folder's
// entries are taken in byte order of their names, so a listing is the same on
// every machine, and for any number of readers. Each folder is opened relative to
// its parent's descriptor, so a folder swapped for a link during the walk is not
// entered, and depth is not limited by the system's path length. A folder that
// cannot be read adds nothing; a folder met a second time (a loop) is not walked
// again. Trash folders are never entered: those of skipFolders and skipMountTops,
// those inTrash tells of where a link leads, and at the top of a file system (the
// named folder's too) each named ".Trash" or ".Trash-*". A
// regular file under a private name of ours is renamed back to its own name where
// that is free, and listed under it; a link or folder of such a name is left as
// it is. A
// folder or file left out for want of descriptors is retried, with fewer folders
// open, before it is told of. tick is called on the calling thread between
// folders, or every few milliseconds while readers work; when it throws, the
// readers stop at once and the exception passes on.
void ListFilesRecursive(FileListing& list, const std::string& folder,
                        const std::function<void()>& tick = {}, const WalkOptions& options = {});

}  // namespace pairsift
