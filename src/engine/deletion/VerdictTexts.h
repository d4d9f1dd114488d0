// What the command line says of each verdict of the deletion rule. This table is
// the one place these texts are written: the `kept PATH: REASON` lines and the
// usage text's list of reasons are made from it, and the README's table of
// reasons is tested against it. Scripts parse those lines: a text here is never
// reworded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "deletion/DeletionOutcome.h"

namespace pairsift {

// Which outcomes of its verdict a row speaks of.
enum class ReasonCase : std::uint8_t {
    Any,          // every outcome the rows below do not single out
    NoTrashHere,  // the system refused a move into the Trash across file systems (EXDEV)
    CopyFailed,   // the system's error concerns the other file of the pair
};

struct VerdictText {
    DeletionVerdict verdict;
    ReasonCase when;
    // As the line prints it; BASE stands for the other file's path (left out with
    // its blank where none is given), ERROR for the system's error.
    std::string_view reason;
    // One line for the usage text; empty for a file that is gone, which no line names.
    std::string_view meaning;
};

// In the order the usage text lists them.
inline constexpr std::array kVerdictTexts{
    VerdictText{DeletionVerdict::Deleted, ReasonCase::Any, "deleted", ""},
    VerdictText{DeletionVerdict::AlreadyGone, ReasonCase::Any, "already gone", ""},
    VerdictText{DeletionVerdict::Shared, ReasonCase::Any, "shares its data with its copy", ""},
    VerdictText{DeletionVerdict::AlreadyShared, ReasonCase::Any,
                "shared its data with its copy already", ""},
    VerdictText{DeletionVerdict::Linked, ReasonCase::Any, "a hard link of its copy", ""},
    VerdictText{DeletionVerdict::ContentsDiffer, ReasonCase::Any, "contents differ",
                "the two files are not the same from start to end"},
    VerdictText{DeletionVerdict::Changed, ReasonCase::Any, "changed since the check",
                "a file is not the one listed any more, or it was written to while it "
                "was compared"},
    VerdictText{DeletionVerdict::CopyGone, ReasonCase::Any, "its copy is gone",
                "the base file of its pair no longer exists"},
    VerdictText{DeletionVerdict::SameFile, ReasonCase::Any, "the same file as its copy",
                "both paths lead to one file (a hard link, two mounts of one file "
                "system), or an overlay may keep its data in the other file"},
    VerdictText{DeletionVerdict::TooRecent, ReasonCase::Any, "changed too recently to be proven",
                "its timestamps are too recent (or ahead of the clock) to show that no "
                "write went unseen during the compare"},
    VerdictText{DeletionVerdict::Stopped, ReasonCase::Any, "stopped before it was proven",
                "a stop came while it was being proven; the later files are left as "
                "they are"},
    VerdictText{DeletionVerdict::OtherRemoved, ReasonCase::Any,
                "another program put a file in its place, which was removed instead",
                "the listed file was not removed, another program's file was, and no "
                "more files were deleted"},
    VerdictText{DeletionVerdict::ThroughLink, ReasonCase::Any, "reached through a link",
                "with --follow-links, the file lies behind a link; nothing is ever "
                "deleted through a link"},
    VerdictText{DeletionVerdict::CannotShare, ReasonCase::Any,
                "this file system cannot share data between files",
                "with --dedupe, its file system (ext4, tmpfs, ...) cannot share data "
                "between files, or the two files lie on two file systems"},
    VerdictText{DeletionVerdict::InlineData, ReasonCase::Any,
                "too small: its file system keeps its data where none is shared",
                "with --dedupe, a small file whose data its file system keeps within "
                "its own records (btrfs: inline), where no data can be shared"},
    VerdictText{DeletionVerdict::OtherFileSystem, ReasonCase::Any,
                "on another file system than its copy",
                "with --hardlink, the two files lie on different file systems or "
                "mounts, where no hard link can join them"},
    VerdictText{DeletionVerdict::NotAlike, ReasonCase::Any,
                "its owner, group or permissions differ from its copy's",
                "with --hardlink, one file would give either name the other's owner, "
                "group or permissions (mode, access list, file capabilities)"},
    VerdictText{DeletionVerdict::NameTaken, ReasonCase::Any,
                "another file took its name during the link; it is kept under a private name",
                "with --hardlink, another program put a file under its name; both are "
                "kept, and the next check lists it under its private name"},
    VerdictText{DeletionVerdict::Failed, ReasonCase::NoTrashHere,
                "no Trash can be used on its file system",
                "with --trash, the file's own mount offers the user no trash folder; "
                "it is never copied elsewhere"},
    VerdictText{DeletionVerdict::Failed, ReasonCase::CopyFailed, "cannot read its copy BASE: ERROR",
                "the base file could not be read"},
    VerdictText{DeletionVerdict::Failed, ReasonCase::Any, "ERROR",
                "the system's error: the file could not be read, moved or removed"},
};

}  // namespace pairsift
