#include "deletion/SharingRule.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>
#include <vector>

#include "compare/ReachedFile.h"
#include "core/PrivateName.h"
#include "deletion/CopyProof.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "platform/SharedData.h"

namespace pairsift {
namespace {

// What one dedupe request asks for: the most every file system that shares data
// takes at once.
constexpr std::uint64_t kShareStep = std::uint64_t{16} << 20;

std::function<void(int, const std::string&)>& BeforeLink() {
    static std::function<void(int, const std::string&)> hook;
    return hook;
}

DeletionOutcome Kept(DeletionVerdict verdict, int error = 0, bool aboutCopy = false) {
    return DeletionOutcome{verdict, error, aboutCopy};
}

// Both files of the pair, reached for reading, or why not.
struct ReachedPair {
    ReachedFile target;
    ReachedFile partner;
    DeletionOutcome why{DeletionVerdict::Deleted, 0, false};
};

ReachedPair ReachBoth(const ListedFile& copy, const ListedFile& original) {
    ReachedPair pair{ReachedFile::Reach(copy, true), ReachedFile::Reach(original, true)};
    if (pair.target.GetState() != ReachedFile::State::Reached) {
        pair.why = WhyNotReached(pair.target, copy, true);
    } else if (pair.partner.GetState() != ReachedFile::State::Reached) {
        pair.why = WhyNotReached(pair.partner, original, false);
    } else {
        pair.why = TwoFilesOfOneSize(pair.target, pair.partner);
    }
    return pair;
}

enum class ExtentsSeen : std::uint8_t { Apart, AllShared, SharedIfEqual, Inline };

// AllShared: every extent of target lies where original's does, the two share
// all their data, and there is nothing to give back. SharedIfEqual: so it seems,
// but some extents are compressed, whose place two different slices share, so
// only equal bytes tell. Extents whose place cannot be told, or that the file
// system does not call shared, never count. Inline: either file's data lies
// within the file system's own records, which a dedupe copies and never shares.
ExtentsSeen LookAtExtents(const ReachedFile& target, const ReachedFile& partner) {
    const auto mine = platform::FileExtents(target.Descriptor());
    const auto theirs = platform::FileExtents(partner.Descriptor());
    const auto inlined = [](const auto& map) {
        return map && std::ranges::any_of(*map, &platform::FileExtent::inlined);
    };
    if (inlined(mine) || inlined(theirs)) {
        return ExtentsSeen::Inline;
    }
    if (!mine || !theirs || mine->empty() || mine->size() != theirs->size()) {
        return ExtentsSeen::Apart;
    }
    const bool samePlaces = std::ranges::equal(
        *mine, *theirs, [](const platform::FileExtent& a, const platform::FileExtent& b) {
            return !a.placeUnknown && !b.placeUnknown && a.shared && b.shared &&
                   a.encoded == b.encoded && a.logical == b.logical && a.physical == b.physical &&
                   a.length == b.length;
        });
    if (!samePlaces) {
        return ExtentsSeen::Apart;
    }
    return std::ranges::any_of(*mine, &platform::FileExtent::encoded) ? ExtentsSeen::SharedIfEqual
                                                                      : ExtentsSeen::AllShared;
}

}  // namespace

DeletionOutcome ShareProvenCopy(const ListedFile& copy, const ListedFile& original,
                                const CompareProgress& progress, std::stop_token stop) {
    const ReachedPair pair = ReachBoth(copy, original);
    if (!Passed(pair.why)) {
        return pair.why;
    }
    const ExtentsSeen seen = LookAtExtents(pair.target, pair.partner);
    if (seen == ExtentsSeen::AllShared) {
        return Kept(DeletionVerdict::AlreadyShared);
    }
    if (seen == ExtentsSeen::Inline) {
        return Kept(DeletionVerdict::InlineData);
    }
    if (const DeletionOutcome proof = SameBytes(pair.target, pair.partner, progress, stop);
        !Passed(proof)) {
        return proof;
    }
    if (seen == ExtentsSeen::SharedIfEqual) {
        return Kept(DeletionVerdict::AlreadyShared);
    }
    const std::uint64_t size = pair.target.Status().size;
    for (std::uint64_t offset = 0; offset < size;) {
        if (stop.stop_requested()) {
            // What is shared so far holds equal bytes: nothing to undo.
            return Kept(DeletionVerdict::Stopped);
        }
        const auto step = platform::DedupeRange(pair.partner.Descriptor(), pair.target.Descriptor(),
                                                offset, std::min(kShareStep, size - offset));
        if (!step) {
            return Kept(platform::SharingUnsupported(step.error()) ? DeletionVerdict::CannotShare
                                                                   : DeletionVerdict::Failed,
                        step.error());
        }
        if (step->differs) {
            return Kept(DeletionVerdict::Changed);  // written to since the compare
        }
        if (step->shared == 0) {
            // Refused without an error: never asked again, so never a loop.
            return Kept(DeletionVerdict::CannotShare);
        }
        offset += step->shared;
    }
    return Kept(DeletionVerdict::Shared);
}

DeletionOutcome LinkProvenCopy(const ListedFile& copy, const ListedFile& original,
                               const CompareProgress& progress, std::stop_token stop,
                               std::string* removedInstead) {
    const ReachedPair pair = ReachBoth(copy, original);
    if (pair.why.verdict == DeletionVerdict::SameFile &&
        pair.target.Status().identity == pair.partner.Status().identity) {
        return Kept(DeletionVerdict::AlreadyShared);  // a link of its original already
    }
    if (!Passed(pair.why)) {
        return pair.why;
    }
    const ReachedFile& target = pair.target;
    const platform::FileStatus& mine = target.Status();
    const platform::FileStatus& theirs = pair.partner.Status();
    if (mine.identity.device != theirs.identity.device) {
        return Kept(DeletionVerdict::OtherFileSystem);
    }
    // One file has one owner, group and mode, and one access list and set of
    // capabilities: linking would hand either name the other's.
    if (mine.owner != theirs.owner || mine.group != theirs.group || mine.mode != theirs.mode) {
        return Kept(DeletionVerdict::NotAlike);
    }
    const auto myRights = platform::AccessAttributes(target.Descriptor());
    if (!myRights) {
        return Kept(DeletionVerdict::Failed, myRights.error());
    }
    const auto theirRights = platform::AccessAttributes(pair.partner.Descriptor());
    if (!theirRights) {
        return Kept(DeletionVerdict::Failed, theirRights.error(), true);
    }
    if (*myRights != *theirRights) {
        return Kept(DeletionVerdict::NotAlike);
    }
    if (const DeletionOutcome proof = SameBytes(target, pair.partner, progress, stop);
        !Passed(proof)) {
        return proof;
    }
    // Aside under a private name that keeps its own, so that a run cut short
    // leaves nothing the next check cannot put back.
    std::string aside;
    const auto renamed = RenameToPrivateName(target.Folder(), target.Name(), target.Folder(),
                                             kLinkingPrefix, target.Name(), aside);
    if (!renamed) {
        const bool gone = renamed.error() == ENOENT &&
                          !platform::StatusAt(target.Folder(), target.Name().c_str()).ok();
        return gone ? Kept(DeletionVerdict::AlreadyGone)
                    : Kept(DeletionVerdict::Failed, renamed.error());
    }
    const auto putBack = [&] {
        (void)platform::RenameNoReplace(target.Folder(), aside.c_str(), target.Folder(),
                                        target.Name().c_str());
    };
    const DeletionOutcome confirmed = ConfirmMovedAside(
        target.Folder(), aside, target, [&] { return OriginalStays(original, pair.partner); });
    if (!Passed(confirmed)) {
        putBack();
        return confirmed;
    }
    if (BeforeLink()) {
        BeforeLink()(target.Folder(), target.Name());
    }
    // By the descriptor: the file compared, whatever its name holds by now.
    const auto linked =
        platform::LinkOpenFile(pair.partner.Descriptor(), target.Folder(), target.Name().c_str());
    if (linked.error() == EEXIST) {
        // Nothing is put over the file that took the name: the copy stays aside,
        // where the next check finds it.
        return Kept(DeletionVerdict::NameTaken);
    }
    if (!linked) {
        putBack();
        if (linked.error() == EXDEV) {
            return Kept(DeletionVerdict::OtherFileSystem);
        }
        if (linked.error() == ENOENT) {
            return Kept(DeletionVerdict::CopyGone);  // the original lost its last name
        }
        return Kept(DeletionVerdict::Failed, linked.error());
    }
    const DeletionOutcome removed = RemoveMovedAside(target, aside);
    if (removed.verdict == DeletionVerdict::OtherRemoved && removedInstead != nullptr) {
        *removedInstead = copy.path.substr(0, copy.path.rfind('/') + 1) + aside;
    }
    // Where the name aside could not be removed, the copy stays there, and the
    // next check puts it back over the link, which holds the same bytes.
    return Passed(removed) ? Kept(DeletionVerdict::Linked) : removed;
}

void SetBeforeLinkHook(std::function<void(int folder, const std::string& name)> hook) {
    BeforeLink() = std::move(hook);
}

}  // namespace pairsift
