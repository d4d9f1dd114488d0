// Space given back while the copy keeps its name: its data shared with its
// original's through the file system, or its name made a hard link of the
// original. Either comes only after the deletion's own proof: both files reached
// from their named folders through real folders, the files listed, two
// different files, the same bytes compared when no write can have gone unseen.
#pragma once

#include <functional>
#include <stop_token>
#include <string>

#include "compare/ContentCompare.h"
#include "core/ListedFile.h"
#include "deletion/DeletionOutcome.h"

namespace pairsift {

// Asks the file system to share copy's data with original's, range by range;
// the kernel compares each range's bytes once more under its own lock and
// shares only equal ones (a range found unequal keeps the copy as Changed). The
// copy is opened for reading only, and keeps its name, inode, owner, mode and
// timestamps. A copy that shares all its extents with original already is
// AlreadyShared; where either file's data lies inline in its file system's
// records it is kept as InlineData, and a file system that cannot share keeps it
// as CannotShare.
DeletionOutcome ShareProvenCopy(const ListedFile& copy, const ListedFile& original,
                                const CompareProgress& progress = {}, std::stop_token stop = {});

// Makes copy's name a hard link of original, where both lie on one file system
// and have one owner, group, mode, access list and capabilities: copy is moved
// aside under a private name, checked, original is linked by its open
// descriptor under copy's name (never over another file), and only then is the
// name aside removed. A name taken in the meantime keeps both files (NameTaken,
// the copy under its private name); any other failure puts the copy back. Where
// another program's file was removed in place of the name aside (OtherRemoved),
// removedInstead, when given, is set to the path it was removed from.
DeletionOutcome LinkProvenCopy(const ListedFile& copy, const ListedFile& original,
                               const CompareProgress& progress = {}, std::stop_token stop = {},
                               std::string* removedInstead = nullptr);

// For tests alone: called with the copy's folder and name in the moment before
// original is linked under that name, where another program could take it.
void SetBeforeLinkHook(std::function<void(int folder, const std::string& name)> hook);

}  // namespace pairsift
