// What may be deleted, and when. A copy is deleted only once it is proven, at the
// moment of deleting, to be the file the check listed and to hold the same bytes
// as another file that stays; so no batch of deletions can take the last copy of
// anything, whatever changed on disk after the check.
#pragma once

#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>

#include "ContentCompare.h"
#include "ListedFile.h"

namespace pairsift {

enum class RemovalVerdict : std::uint8_t {
    Deleted,         // deleted, or moved to the Trash
    AlreadyGone,     // nothing left to delete: counts as deleted
    ContentsDiffer,  // kept: the whole contents are not the same
    Changed,         // kept: a file is not the one listed, or changed while compared
    CopyGone,        // kept: the other file of the pair is gone
    SameFile,        // kept: both names lead to one file (seen through two mounts)
    ThroughLink,     // kept: reached only through a link, which is never deleted through
    TooRecent,       // kept: its timestamps are too recent (or ahead of the clock) to prove
                     // that no write went unseen during the compare
    Stopped,         // kept: a stop came before it was proven
    Failed,          // kept: the system refused (error says why)
};

// What becomes of a proven file: deleted for good, or moved to the desktop's Trash
// (from where any file manager restores it).
enum class Disposal : std::uint8_t { Delete, Trash };

struct RemovalOutcome {
    RemovalVerdict verdict = RemovalVerdict::Failed;
    int error = 0;
    // The error concerns the other file of the pair, not the file to be deleted.
    bool aboutCopy = false;

    bool Removed() const {
        return verdict == RemovalVerdict::Deleted || verdict == RemovalVerdict::AlreadyGone;
    }
    bool SystemFailure() const { return verdict == RemovalVerdict::Failed; }
    // Kept because the proof did not hold: not an error, the rule at work.
    bool Unproven() const { return !Removed() && !SystemFailure(); }
};

// Deletes copy when, at this moment, copy and original are both reached from
// their named folders through real folders only, are the files listed, are two
// different files, and hold the same bytes from start to end, compared when no
// unseen write can have overlapped the compare. The name is first moved aside
// (into the Trash, or to a private name in its folder); only once the moved file
// is the one compared, and original is still there as it was, is it removed.
// Anything else puts the name back and keeps the file.
// A stop requested meanwhile abandons the compare and keeps the file (Stopped).
RemovalOutcome DeleteProvenCopy(const ListedFile& copy, const ListedFile& original,
                                const CompareProgress& progress = {},
                                Disposal disposal = Disposal::Delete, std::stop_token stop = {});

// Deletes one listed file on the user's word alone, but only while it is the file
// listed, reached through real folders only.
RemovalOutcome DeleteListedFile(const ListedFile& file, Disposal disposal = Disposal::Delete);

// Whether two listed files, reached as above (or through links, when the check
// followed them), hold the same bytes.
bool ListedFilesEqual(const ListedFile& a, const ListedFile& b,
                      const CompareProgress& progress = {}, bool followLinks = false);

// A short English reason for a file that was kept; copyPath names the other file
// of the pair where the reason concerns it.
std::string ReasonText(const RemovalOutcome& outcome, std::string_view copyPath = {});

}  // namespace pairsift
