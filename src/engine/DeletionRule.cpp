/*
 * Carries out the deletion of a listed file only after reaching it again by its listed name.
 * DeleteProvenCopy reaches the copy and then the original. It refuses one file under two names or
 * a pair of unequal sizes, then compares the contents and confirms that neither file's status
 * moved during the compare. Only then does it hand the copy to DisposeReached, which checks the
 * name again and unlinks it or moves it to the Trash. DeleteListedFile skips the proof, and
 * ListedFilesEqual only reaches and compares. ReasonText turns each RemovalOutcome into words.
 */
#include "DeletionRule.h"

#include <cerrno>

#include "ReachedFile.h"
#include "TrashCan.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

RemovalOutcome Kept(RemovalVerdict verdict, int error = 0) {
    return RemovalOutcome{verdict, error};
}

// Size, modification time and change time, all in nanoseconds, must all be equal. A write during
// the compare moves at least one of them.
bool SameState(const platform::FileStatus& before, const platform::FileStatus& after) {
    return before.size == after.size && before.modifiedNs == after.modifiedNs &&
           before.changedNs == after.changedNs;
}

// Removes the reached file's name, or moves it to the Trash, once more making sure
// the name still refers to it.
RemovalOutcome DisposeReached(const ReachedFile& file, const ListedFile& listed,
                              Disposal disposal) {
    // Time has passed since the file was reached and compared, so the name is checked once more
    // just before disposal.
    switch (file.CheckName()) {
        case ReachedFile::State::Reached:
            break;
        case ReachedFile::State::Gone:
            return Kept(RemovalVerdict::AlreadyGone);
        // Any other state, including a failed check, keeps the file as Changed.
        default:
            return Kept(RemovalVerdict::Changed);
    }
    // The Trash move is given the device of the reached file; a refused cross-device move comes
    // back as EXDEV, which ReasonText words apart.
    const int error =
        disposal == Disposal::Trash
            ? TrashCan(TrashCan::FromProcess())
                  .Move(file.Folder(), file.Name(), listed.path, file.Status().identity.device)
            : file.Unlink();
    if (error == 0) {
        return RemovalOutcome{RemovalVerdict::Deleted, 0};
    }
    // ENOENT means the name vanished after the last check: the file counts as removed, since
    // Removed() includes AlreadyGone.
    return Kept(error == ENOENT ? RemovalVerdict::AlreadyGone : RemovalVerdict::Failed, error);
}

// Why a file that was not reached is kept; whenGone says what its absence means.
RemovalOutcome NotReached(const ReachedFile& file, RemovalVerdict whenGone) {
    // whenGone lets the caller decide what an absent file means, so a missing copy and a missing
    // original are told apart.
    switch (file.GetState()) {
        case ReachedFile::State::Gone:
            return Kept(whenGone);
        case ReachedFile::State::Failed:
            return Kept(RemovalVerdict::Failed, file.Error());
        default:
            return Kept(RemovalVerdict::Changed);
    }
}

}  // namespace

RemovalOutcome DeleteProvenCopy(const ListedFile& copy, const ListedFile& original,
                                const CompareProgress& progress, Disposal disposal) {
    const ReachedFile target = ReachedFile::Reach(copy, true);
    if (target.GetState() != ReachedFile::State::Reached) {
        // A copy that is already gone counts as removed. A gone original, as at the next step,
        // keeps the copy as CopyGone, so no deletion can take the last file of a pair.
        return NotReached(target, RemovalVerdict::AlreadyGone);
    }
    const ReachedFile partner = ReachedFile::Reach(original, true);
    if (partner.GetState() != ReachedFile::State::Reached) {
        return NotReached(partner, RemovalVerdict::CopyGone);
    }
    // The identities are compared before the sizes, since one file under two names would compare
    // equal to itself.
    if (target.Status().identity == partner.Status().identity) {
        return Kept(RemovalVerdict::Changed);  // two names of one file are no copy
    }
    const std::uint64_t size = target.Status().size;
    // Unequal sizes settle the matter without reading any bytes.
    if (size != partner.Status().size) {
        return Kept(RemovalVerdict::ContentsDiffer);
    }
    int error = 0;
    const ContentMatch match =
        CompareContents(target.File(), partner.File(), size, progress, error);
    if (match == ContentMatch::ReadFailed) {
        return Kept(RemovalVerdict::Failed, error);
    }
    // A file written to while it was compared proves nothing.
    const auto targetAfter = target.File().Status();
    const auto partnerAfter = partner.File().Status();
    // A status that cannot be read counts as a change, just like a moved timestamp or size.
    if (!targetAfter || !partnerAfter || !SameState(target.Status(), *targetAfter) ||
        !SameState(partner.Status(), *partnerAfter)) {
        return Kept(RemovalVerdict::Changed);
    }
    // The status check runs first, so a file that changed during the compare is reported Changed
    // even when its bytes differed.
    if (match == ContentMatch::Different) {
        return Kept(RemovalVerdict::ContentsDiffer);
    }
    // The name is disposed as the copy was listed, and listed.path goes to the Trash.
    return DisposeReached(target, copy, disposal);
}

RemovalOutcome DeleteListedFile(const ListedFile& file, Disposal disposal) {
    // This is reached with false where the proof paths pass true, and no partner or compare
    // follows.
    const ReachedFile reached = ReachedFile::Reach(file, false);
    if (reached.GetState() != ReachedFile::State::Reached) {
        return NotReached(reached, RemovalVerdict::AlreadyGone);
    }
    return DisposeReached(reached, file, disposal);
}

bool ListedFilesEqual(const ListedFile& a, const ListedFile& b, const CompareProgress& progress) {
    const ReachedFile first = ReachedFile::Reach(a, true);
    if (first.GetState() != ReachedFile::State::Reached) {
        return false;
    }
    const ReachedFile second = ReachedFile::Reach(b, true);
    if (second.GetState() != ReachedFile::State::Reached ||
        first.Status().size != second.Status().size) {
        return false;
    }
    int error = 0;
    // A read failure gives false, the same as different bytes, and error is not passed on.
    return CompareContents(first.File(), second.File(), first.Status().size, progress, error) ==
           ContentMatch::Equal;
}

std::string ReasonText(const RemovalOutcome& outcome) {
    switch (outcome.verdict) {
        case RemovalVerdict::Deleted:
            return "deleted";
        case RemovalVerdict::AlreadyGone:
            return "already gone";
        case RemovalVerdict::ContentsDiffer:
            return "contents differ";
        case RemovalVerdict::Changed:
            return "changed since the check";
        case RemovalVerdict::CopyGone:
            return "its copy is gone";
        case RemovalVerdict::Failed:
            break;
    }
    // EXDEV gets its own message: the Trash could not take a file from that file system.
    if (outcome.error == EXDEV) {
        return "no Trash can be used on its file system";  // never copied across
    }
    // Without an errno, the generic text is used.
    return outcome.error != 0 ? platform::ErrorText(outcome.error) : "could not be deleted";
}

}  // namespace pairsift
