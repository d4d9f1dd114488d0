#include "deletion/DeletionRule.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>

#include "compare/ReachedFile.h"
#include "core/PrivateName.h"
#include "deletion/CopyProof.h"
#include "deletion/RacyStamps.h"
#include "deletion/VerdictTexts.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Platform.h"
#include "trash/TrashCan.h"
#include "trash/TrashLocation.h"
#include "trash/TrashPlaces.h"

namespace pairsift {
namespace {

// How long a compare waits for a file's last timestamp tick to pass before it
// compares again; stamps further ahead than this (a clock set wrong) keep the file.
constexpr auto kLongestStampWait = std::chrono::milliseconds(3000);
constexpr auto kStampPoll = std::chrono::milliseconds(10);
// The bits of an inode number that an overlay's own numbering (xino) keeps of its
// layer's number; it puts the layer in the bits above.
constexpr std::uint64_t kLayerInodeBits = (std::uint64_t{1} << 48) - 1;

std::function<void(int, const std::string&)>& BeforeRemoval() {
    static std::function<void(int, const std::string&)> hook;
    return hook;
}

DeletionOutcome Kept(DeletionVerdict verdict, int error = 0, bool aboutCopy = false) {
    return DeletionOutcome{verdict, error, aboutCopy};
}

bool SameState(const platform::FileStatus& before, const platform::FileStatus& after) {
    return before.size == after.size && before.modifiedNs == after.modifiedNs &&
           before.changedNs == after.changedNs;
}

// Two files on two devices with one inode number, one size and one modification
// time to the nanosecond: one file seen through two mounts (an overlay shows the
// lower file's inode under a device of its own, and its change time may be its
// own copied-up metadata's), which the identity cannot tell apart. Kept rather
// than risked.
bool MaybeOneFile(const platform::FileStatus& a, const platform::FileStatus& b) {
    return a.identity.device != b.identity.device && a.identity.inode == b.identity.inode &&
           a.size == b.size && a.modifiedNs == b.modifiedNs;
}

// Whether file lies in a folder that the overlay of onOverlay takes files from.
bool InLayerOf(const ReachedFile& file, const ReachedFile& onOverlay) {
    const std::vector<FileIdentity> layers = platform::OverlayLayers(onOverlay.Descriptor());
    if (layers.empty()) {
        return false;
    }
    const auto chain = platform::FoldersAbove(file.Folder());
    if (!chain || chain->empty()) {
        return true;  // where it lies cannot be told: kept rather than risked
    }
    return std::ranges::any_of(*chain, [&](const platform::FolderAbove& folder) {
        return std::ranges::find(layers, folder.identity) != layers.end();
    });
}

// A file on an overlay may show metadata of its own (copied up, with a time of its
// own) while its data stays in a file of a lower layer, which then no identity,
// time or change ties to it: deleting that lower file loses the data. So where one
// of two files of one size is on an overlay, they are taken for one when their
// inode numbers agree in what the overlay keeps of its layer's numbers, or when
// the other file has several names (then the overlay numbers a copied-up file by
// its upper file instead).
bool MaybeStacked(const ReachedFile& a, const ReachedFile& b) {
    if (a.Status().size != b.Status().size) {
        return false;
    }
    const bool aOver = platform::OnOverlay(a.Descriptor());
    const bool bOver = platform::OnOverlay(b.Descriptor());
    if (!aOver && !bOver) {
        return false;
    }
    if (((a.Status().identity.inode ^ b.Status().identity.inode) & kLayerInodeBits) == 0) {
        return true;
    }
    if (aOver != bOver && (aOver ? b : a).Status().links > 1) {
        return true;
    }
    // Nor do the numbers tell of a file whose data lies in a layer that holds data
    // alone, or in a lower file whose other names went after the copy-up: a file
    // in a layer of the other's overlay may always hold its data.
    return (aOver && InLayerOf(b, a)) || (bOver && InLayerOf(a, b));
}

// Why a listed file that was not reached is kept; whenGone says what its absence
// means. A file still reached when links are followed was listed through a link.
DeletionOutcome NotReached(const ReachedFile& file, const ListedFile& listed,
                           DeletionVerdict whenGone, bool aboutCopy) {
    switch (file.GetState()) {
        case ReachedFile::State::Gone:
            return Kept(whenGone);
        case ReachedFile::State::Failed:
            return Kept(DeletionVerdict::Failed, file.Error(), aboutCopy);
        default:
            break;
    }
    // Only a link met on the way (not a file renamed meanwhile) says "through a link".
    const bool linkMet = file.Error() == ELOOP || file.Error() == ENOTDIR;
    if (linkMet &&
        ReachedFile::Reach(listed, true, true).GetState() == ReachedFile::State::Reached) {
        return Kept(DeletionVerdict::ThroughLink);
    }
    return Kept(DeletionVerdict::Changed);
}

// Waits until no stamp of either file lies in the tick that holds the clock, so a
// compare begun then sees any later write. False when that will not come soon
// (a stamp dated ahead of the clock).
bool WaitPastStamps(const platform::FileStatus& a, const platform::FileStatus& b,
                    const CompareProgress& progress, std::uint64_t done,
                    const std::stop_token& stop) {
    const std::int64_t latest = std::max({a.modifiedNs, a.changedNs, b.modifiedNs, b.changedNs});
    const std::int64_t tick = std::max(StampResolutionBound(a), StampResolutionBound(b));
    const std::int64_t waitNs =
        std::chrono::duration_cast<std::chrono::nanoseconds>(kLongestStampWait).count();
    if (latest > platform::FileClockNs() + waitNs - tick) {
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + kLongestStampWait;
    for (;;) {
        const std::int64_t now = platform::FileClockNs();
        if (!StampsRacy(a, now) && !StampsRacy(b, now)) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= until || stop.stop_requested()) {
            return false;
        }
        if (progress) {
            progress(done);  // the window answers while it waits
        }
        std::this_thread::sleep_for(kStampPoll);
    }
}

// Compares two reached files of equal size from their open descriptors, and trusts
// an equal result only when no write can have gone unseen during it.
DeletionOutcome ProveEqual(const ReachedFile& target, const ReachedFile& partner,
                           const CompareProgress& progress, const std::stop_token& stop) {
    const std::uint64_t size = target.Status().size;
    // A second compare does not take the progress shown back.
    std::uint64_t shown = 0;
    const CompareProgress forward = [&](std::uint64_t done) {
        shown = std::max(shown, done);
        if (progress) {
            progress(shown);
        }
    };
    for (int attempt = 0;; ++attempt) {
        const std::int64_t start = platform::FileClockNs();
        int error = 0;
        bool partnerFailed = false;
        const ContentMatch match = CompareContents(target.File(), partner.File(), size, forward,
                                                   error, &partnerFailed, stop);
        if (match == ContentMatch::Stopped) {
            return Kept(DeletionVerdict::Stopped);
        }
        if (match == ContentMatch::ReadFailed) {
            return Kept(DeletionVerdict::Failed, error, partnerFailed);
        }
        // A file written to while it was compared proves nothing.
        const auto targetAfter = target.File().Status();
        const auto partnerAfter = partner.File().Status();
        if (!targetAfter || !partnerAfter || !SameState(target.Status(), *targetAfter) ||
            !SameState(partner.Status(), *partnerAfter)) {
            return Kept(DeletionVerdict::Changed);
        }
        if (match == ContentMatch::Different) {
            return Kept(DeletionVerdict::ContentsDiffer);
        }
        if (!StampsRacy(*targetAfter, start) && !StampsRacy(*partnerAfter, start)) {
            return DeletionOutcome{DeletionVerdict::Deleted, 0, false};
        }
        // Changed so recently that a write during the compare could hide in the
        // same timestamp: compare once more when that tick has passed.
        if (attempt > 0 || !WaitPastStamps(*targetAfter, *partnerAfter, progress, size, stop)) {
            return Kept(stop.stop_requested() ? DeletionVerdict::Stopped
                                              : DeletionVerdict::TooRecent);
        }
    }
}

// Checks, after the name was moved aside, that what moved is the file reached and
// (for a copy) that its original still stands as it was.
using MovedCheck = std::function<DeletionOutcome()>;

// The slow check (which may reach far) comes first, the look at the moved name
// last, so that only a moment lies between that look and the deletion.
DeletionOutcome ConfirmMoved(int folder, const std::string& name, const ReachedFile& file,
                             const MovedCheck& check) {
    if (check) {
        const DeletionOutcome checked = check();
        if (checked.verdict != DeletionVerdict::Deleted) {
            return checked;
        }
    }
    const auto moved = platform::StatusAt(folder, name.c_str());
    if (!moved || !moved->regular || moved->identity != file.Status().identity) {
        return Kept(DeletionVerdict::Changed);  // another file had taken its name
    }
    return DeletionOutcome{DeletionVerdict::Deleted, 0, false};
}

// Why a name could not be moved aside: gone already, or the system's refusal.
DeletionOutcome NotMoved(const ReachedFile& file, int error) {
    const bool stillThere = platform::StatusAt(file.Folder(), file.Name().c_str()).ok();
    return stillThere || error != ENOENT ? Kept(DeletionVerdict::Failed, error)
                                         : Kept(DeletionVerdict::AlreadyGone);
}

// Removes the name moved aside. No system removes a name by descriptor, so a
// program that puts another file under the private name after the last look
// makes it remove that file instead; the held file's link count then tells.
DeletionOutcome RemoveAside(const ReachedFile& file, const std::string& aside) {
    const auto before = platform::StatusOf(file.Descriptor());
    if (!before) {
        return Kept(DeletionVerdict::Failed, before.error());
    }
    if (BeforeRemoval()) {
        BeforeRemoval()(file.Folder(), aside);
    }
    const int error = platform::UnlinkAt(file.Folder(), aside.c_str()).error();
    if (error == ENOENT) {
        return Kept(DeletionVerdict::Changed);  // taken back to its name meanwhile
    }
    if (error != 0) {
        return Kept(DeletionVerdict::Failed, error);
    }
    const auto after = platform::StatusOf(file.Descriptor());
    if (after && after->links + 1 != before->links &&
        platform::RemovalLowersLinkCount(file.Descriptor())) {
        return Kept(DeletionVerdict::OtherRemoved);
    }
    return DeletionOutcome{DeletionVerdict::Deleted, 0, false};
}

// Never removes a name on the strength of an earlier look: the name is moved
// aside in one step, what moved is checked, and only then is it removed (or left
// in the Trash). A failed check moves it back.
DeletionOutcome DeleteReached(const ReachedFile& file, const ListedFile& listed, DeletionMode mode,
                              const MovedCheck& check, TrashedFile* trashed = nullptr,
                              std::string* removedInstead = nullptr) {
    if (mode == DeletionMode::Trash) {
        const auto entry =
            TrashCan(TrashPlaces::FromProcess()).MoveIn(file.Folder(), file.Name(), listed.path);
        if (!entry) {
            return NotMoved(file, entry.error());
        }
        const DeletionOutcome confirmed = ConfirmMoved(entry->Folder(), entry->Name(), file, check);
        if (confirmed.verdict != DeletionVerdict::Deleted) {
            (void)TrashCan::TakeBack(*entry, file.Folder(), file.Name());
        } else if (trashed != nullptr) {
            const auto there = platform::StatusAt(entry->Folder(), entry->Name().c_str());
            const auto folder = platform::StatusOf(file.Folder());
            *trashed = TrashedFile{entry->TrashFolder(), entry->Name(), listed,
                                   there ? there->changedNs : 0,
                                   folder ? folder->identity : FileIdentity{}};
        }
        return confirmed;
    }
    // The private name keeps the file's own, so that a run cut short here leaves
    // nothing the next check cannot put back.
    std::string aside;
    const auto renamed = RenameToPrivateName(file.Folder(), file.Name(), file.Folder(),
                                             kDeletingPrefix, file.Name(), aside);
    if (!renamed) {
        return NotMoved(file, renamed.error());
    }
    DeletionOutcome outcome = ConfirmMoved(file.Folder(), aside, file, check);
    if (outcome.verdict == DeletionVerdict::Deleted) {
        outcome = RemoveAside(file, aside);
        if (outcome.verdict == DeletionVerdict::OtherRemoved && removedInstead != nullptr) {
            *removedInstead = listed.path.substr(0, listed.path.rfind('/') + 1) + aside;
        }
        if (outcome.verdict != DeletionVerdict::Failed) {
            return outcome;  // nothing is left under the private name
        }
    }
    (void)platform::RenameNoReplace(file.Folder(), aside.c_str(), file.Folder(),
                                    file.Name().c_str());
    return outcome;
}

// A file that already lies in a Trash is removed for good, never moved into a
// Trash again; one directly in a trash's files folder takes its .trashinfo along.
DeletionOutcome DeleteOutsideOrInTrash(const ReachedFile& file, const ListedFile& listed,
                                       DeletionMode mode, const MovedCheck& check,
                                       TrashedFile* trashed = nullptr,
                                       std::string* removedInstead = nullptr) {
    const auto where = TrashLocation::Of(TrashPlaces(TrashPlaces::FromProcess()), file.Folder());
    if (!where || !where->inTrash) {
        return DeleteReached(file, listed, mode, check, trashed, removedInstead);
    }
    const DeletionOutcome outcome =
        DeleteReached(file, listed, DeletionMode::Delete, check, nullptr, removedInstead);
    if (outcome.verdict == DeletionVerdict::Deleted && where->infoFolder) {
        (void)TrashCan::DropInfo(where->infoFolder.Get(), file.Name());
    }
    return outcome;
}

}  // namespace

DeletionOutcome WhyNotReached(const ReachedFile& file, const ListedFile& listed, bool isCopy) {
    return NotReached(file, listed,
                      isCopy ? DeletionVerdict::AlreadyGone : DeletionVerdict::CopyGone, !isCopy);
}

DeletionOutcome TwoFilesOfOneSize(const ReachedFile& target, const ReachedFile& partner) {
    if (target.Status().identity == partner.Status().identity ||
        MaybeOneFile(target.Status(), partner.Status()) || MaybeStacked(target, partner)) {
        return Kept(DeletionVerdict::SameFile);
    }
    if (target.Status().size != partner.Status().size) {
        return Kept(DeletionVerdict::ContentsDiffer);
    }
    return DeletionOutcome{DeletionVerdict::Deleted, 0, false};
}

DeletionOutcome SameBytes(const ReachedFile& target, const ReachedFile& partner,
                          const CompareProgress& progress, const std::stop_token& stop) {
    return ProveEqual(target, partner, progress, stop);
}

DeletionOutcome OriginalStays(const ListedFile& original, const ReachedFile& partner) {
    const ReachedFile again = ReachedFile::Reach(original, true);
    if (again.GetState() == ReachedFile::State::Failed) {
        // A refusal (no descriptor left) says nothing of the two being one.
        return Kept(DeletionVerdict::Failed, again.Error(), true);
    }
    if (again.GetState() != ReachedFile::State::Reached ||
        !SameState(partner.Status(), again.Status())) {
        return Kept(DeletionVerdict::SameFile);
    }
    return DeletionOutcome{DeletionVerdict::Deleted, 0, false};
}

DeletionOutcome ConfirmMovedAside(int folder, const std::string& name, const ReachedFile& file,
                                  const std::function<DeletionOutcome()>& check) {
    return ConfirmMoved(folder, name, file, check);
}

DeletionOutcome RemoveMovedAside(const ReachedFile& file, const std::string& aside) {
    return RemoveAside(file, aside);
}

DeletionOutcome DeleteProvenCopy(const ListedFile& copy, const ListedFile& original,
                                 const CompareProgress& progress, DeletionMode mode,
                                 std::stop_token stop, TrashedFile* trashed,
                                 std::string* removedInstead) {
    const ReachedFile target = ReachedFile::Reach(copy, true);
    if (target.GetState() != ReachedFile::State::Reached) {
        return NotReached(target, copy, DeletionVerdict::AlreadyGone, false);
    }
    const ReachedFile partner = ReachedFile::Reach(original, true);
    if (partner.GetState() != ReachedFile::State::Reached) {
        return NotReached(partner, original, DeletionVerdict::CopyGone, true);
    }
    if (const DeletionOutcome two = TwoFilesOfOneSize(target, partner); !Passed(two)) {
        return two;
    }
    const DeletionOutcome proof = ProveEqual(target, partner, progress, stop);
    if (proof.verdict != DeletionVerdict::Deleted) {
        return proof;
    }
    // Seen through two mounts, one file has two identities; moving the copy aside
    // then takes the original with it. So the original must still be reached, as
    // it was, from its named folder, freshly opened.
    const MovedCheck originalStays = [&]() { return OriginalStays(original, partner); };
    return DeleteOutsideOrInTrash(target, copy, mode, originalStays, trashed, removedInstead);
}

DeletionOutcome DeleteListedFile(const ListedFile& file, DeletionMode mode,
                                 std::string* removedInstead) {
    const ReachedFile reached = ReachedFile::Reach(file, false);
    if (reached.GetState() != ReachedFile::State::Reached) {
        return NotReached(reached, file, DeletionVerdict::AlreadyGone, false);
    }
    return DeleteOutsideOrInTrash(reached, file, mode, {}, nullptr, removedInstead);
}

void SetBeforeRemovalHook(std::function<void(int folder, const std::string& name)> hook) {
    BeforeRemoval() = std::move(hook);
}

std::string ReasonText(const DeletionOutcome& outcome, std::string_view copyPath) {
    ReasonCase when = ReasonCase::Any;
    if (outcome.verdict == DeletionVerdict::Failed) {
        if (outcome.error == EXDEV) {
            when = ReasonCase::NoTrashHere;  // never copied across
        } else if (outcome.aboutCopy) {
            when = ReasonCase::CopyFailed;
        }
    }
    const auto row = std::ranges::find_if(kVerdictTexts, [&](const VerdictText& text) {
        return text.verdict == outcome.verdict && text.when == when;
    });
    if (row == kVerdictTexts.end()) {
        return "could not be deleted";  // a verdict without a row, which a test forbids
    }
    // A failure the system gave no error for (none is expected) still says something.
    const std::string error =
        outcome.error != 0 ? platform::ErrorText(outcome.error) : "could not be deleted";
    std::string text;
    const std::string_view reason = row->reason;
    for (std::size_t at = 0; at < reason.size();) {
        if (reason.substr(at).starts_with(" BASE")) {
            if (!copyPath.empty()) {
                text.append(" ").append(copyPath);
            }
            at += 5;
        } else if (reason.substr(at).starts_with("ERROR")) {
            text.append(error);
            at += 5;
        } else {
            text.push_back(reason[at++]);
        }
    }
    return text;
}

}  // namespace pairsift
