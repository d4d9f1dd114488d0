// What became of one file the deletion rule was asked to delete, and why.
#pragma once

#include <cstdint>

namespace pairsift {

enum class DeletionVerdict : std::uint8_t {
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
    OtherRemoved,    // kept: another program put a file under its private name just
                     // before the removal, and that file was removed instead
    Failed,          // kept: the system refused (error says why)
    // Where the copy is to keep its name and give its space back:
    Shared,           // its data is now shared with the other file's
    AlreadyShared,    // its data was the other file's already: shared, or one file
    Linked,           // its name is now a hard link of the other file
    CannotShare,      // kept: its file system cannot share data between files
    OtherFileSystem,  // kept: the two lie on different file systems, where no link joins them
    NotAlike,         // kept: owner, group, mode, access list or capabilities differ, which
                      // one file cannot have both of
    NameTaken,        // kept: another file took its name during the link; it stays under
                      // its private name beside that file
    InlineData,       // kept: its file system keeps its data within its own records (a small
                      // file), where no data is shared
};

struct DeletionOutcome {
    DeletionVerdict verdict = DeletionVerdict::Failed;
    int error = 0;
    // The error concerns the other file of the pair, not the file to be deleted.
    bool aboutCopy = false;
    // What was asked kept the file's name (its data shared, or a hard link), so a
    // failure is no failed deletion.
    bool keepsName = false;

    bool Gone() const {
        return verdict == DeletionVerdict::Deleted || verdict == DeletionVerdict::AlreadyGone;
    }
    // Kept its name, and now holds no data of its own (or had none already).
    bool Replaced() const {
        return verdict == DeletionVerdict::Shared || verdict == DeletionVerdict::AlreadyShared ||
               verdict == DeletionVerdict::Linked;
    }
    bool SystemFailure() const { return verdict == DeletionVerdict::Failed; }
    // Kept because what was asked cannot be done to it where it lies.
    bool Refused() const {
        return verdict == DeletionVerdict::CannotShare ||
               verdict == DeletionVerdict::OtherFileSystem ||
               verdict == DeletionVerdict::NotAlike || verdict == DeletionVerdict::NameTaken ||
               verdict == DeletionVerdict::InlineData;
    }
    // Kept because the proof did not hold: not an error, the rule at work.
    bool Unproven() const {
        return !Gone() && !Replaced() && !SystemFailure() && !Refused() &&
               verdict != DeletionVerdict::OtherRemoved;
    }
};

}  // namespace pairsift
