#include "check/FindDuplicates.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "check/StoppableView.h"
#include "core/CheckStopped.h"
#include "core/SearchTexts.h"
#include "core/YieldPacer.h"
#include "listing/FolderWalk.h"
#include "listing/WantedExtensions.h"
#include "pairing/DuplicatePairing.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"
#include "trash/TrashCan.h"

namespace pairsift {
namespace {

// Same folder by identity, so two spellings of one folder count as one.
bool SameFolder(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    const auto ia = platform::IdentityOf(a);
    const auto ib = platform::IdentityOf(b);
    return ia && ib && *ia == *ib;
}

// "~" or "~/..." (not "~user"): the home folder, as a shell has it.
bool FromHome(std::string_view text) {
    return text == "~" || text.starts_with("~/");
}

// text with its leading "~" put as the home folder; as it stands when no home is
// known.
std::string HomeExpanded(const std::string& text) {
    std::string home = platform::UserHome();
    if (home.empty()) {
        return text;
    }
    if (text.size() == 1) {
        return home;
    }
    while (home.ends_with('/')) {
        home.pop_back();  // "/" itself becomes "", then "/" again from text
    }
    return home + text.substr(1);
}

// A text that names a folder as it stands is taken as it stands: a folder name
// may begin or end in a blank. Any other text is trimmed. A leading "~" means the
// home folder, as in a shell, even where the current folder holds a folder named
// "~": that is what a user who types it means, and "./~" still names the other.
std::string FolderText(const std::string& text) {
    if (FromHome(text)) {
        const std::string expanded = HomeExpanded(text);
        if (platform::IsExistingDirectory(expanded)) {
            return expanded;
        }
    } else if (platform::IsExistingDirectory(text)) {
        return text;
    }
    const std::string trimmed = Trim(text);
    return FromHome(trimmed) ? HomeExpanded(trimmed) : trimmed;
}

// The folder as an absolute path: the working folder put before a relative name,
// once, so that every listed path is absolute. Links are not resolved and the
// user's spelling is kept.
std::string Absolute(const std::string& folder) {
    if (folder.starts_with('/')) {
        return folder;
    }
    const auto current = platform::CurrentFolder();
    if (!current) {
        throw std::runtime_error("cannot tell the current folder: " +
                                 platform::ErrorText(current.error()));
    }
    return *current + (current->ends_with('/') ? "" : "/") + folder;
}

// The home Trash, never listed: its files are copies the user threw away.
std::vector<FileIdentity> TrashFolders() {
    const std::string dataHome = TrashCan::FromProcess().dataHome;
    if (dataHome.empty()) {
        return {};
    }
    const auto trash = platform::IdentityOf(dataHome + "/Trash");
    return trash ? std::vector<FileIdentity>{*trash} : std::vector<FileIdentity>{};
}

// Whether a folder is, or lies inside, a Trash folder: its files are copies the
// user threw away, and as the standard they would let the originals go.
bool InTrash(const std::string& folder) {
    const auto fd = platform::OpenFolder(folder);
    if (!fd) {
        return false;  // nothing of it can be listed either
    }
    const auto where = TrashCan(TrashCan::FromProcess()).LocationOf(fd->Get());
    // A folder that may not be passed through cannot be climbed from, nor can
    // anything in it be listed.
    if (!where && where.error() != EACCES) {
        throw std::runtime_error("cannot tell whether the base folder lies in a Trash: " +
                                 platform::ErrorText(where.error()));
    }
    return where && where->inTrash;
}

std::uint32_t RootLength(const std::string& folder) {
    if (folder.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("folder name too long");
    }
    return static_cast<std::uint32_t>(folder.size());
}

SearchOutcome Check(SearchView& view, const SearchTuning& tuning) {
    view.ShowCounts(0, 0, 0, 0);
    view.ClearResults();

    const SearchRequest request = view.ReadRequest();
    const KTStringList wanted = BuildWantedExtensions(request);
    const auto warn = [&view](const char* text) {
        view.Warn(text);
        return SearchOutcome::Warned;
    };
    if (wanted.Empty()) {
        return warn(texts::kNoExtensions);
    }
    if (Trim(request.baseFolder).empty()) {
        return warn(texts::kNoBaseFolder);
    }
    const std::string baseText = FolderText(request.baseFolder);
    if (!platform::IsExistingDirectory(baseText)) {
        return warn(texts::kBadBaseFolder);
    }
    if (InTrash(baseText)) {
        return warn(texts::kBaseInTrash);
    }
    std::string targetText;
    if (Trim(request.targetFolder).empty()) {
        view.SetTargetFolderText(baseText);
        targetText = baseText;
    } else {
        targetText = FolderText(request.targetFolder);
    }
    if (!platform::IsExistingDirectory(targetText)) {
        return warn(texts::kBadTargetFolder);
    }

    YieldPacer pacer(view, tuning.yieldInterval, tuning.stop);
    view.SetStatus(texts::kStatusListing);
    view.RepaintWindow();
    pacer.Yield();

    const std::string baseFolder = NormalizedFolder(Absolute(baseText));
    const std::string targetFolder = NormalizedFolder(Absolute(targetText));
    const bool sameFolder = SameFolder(baseFolder, targetFolder);
    std::atomic<std::uint64_t> filesRead{0};
    const std::function<void()> tick = [&view, &pacer, &filesRead] {
        view.ShowListedCount(filesRead.load(std::memory_order_relaxed));
        pacer.Tick();
    };
    WalkOptions walk;
    walk.followLinks = request.followLinks;
    walk.ioThreads = tuning.ioThreads;
    walk.stop = tuning.stop;
    walk.skipFolders = TrashFolders();
    walk.skipMountTops = TrashCan(TrashCan::FromProcess()).ShownByMounts();
    walk.inTrash = [](int folder) {
        const auto where = TrashCan(TrashCan::FromProcess()).LocationOf(folder);
        return where && where->inTrash;
    };
    // A pattern is matched below the named folders; one that spells out a named
    // folder's own path would silently match nothing and leave in what the user
    // meant to leave out.
    for (const std::string& pattern : request.excludes) {
        for (const std::string* folder : {&baseFolder, &targetFolder}) {
            // Below "/" an anchored pattern and an absolute path are one and the same.
            const std::string_view bare(folder->data(), folder->size() - 1);  // without "/"
            if (!bare.empty() && pattern.starts_with(bare) &&
                (pattern.size() == bare.size() || pattern[bare.size()] == '/')) {
                return warn(texts::kExcludeSpellsFolder);
            }
        }
    }
    const ExcludeRules exclude(request.excludes);
    walk.exclude = &exclude;
    walk.filesRead = &filesRead;
    // A file of a kind the check does not want was never going to be compared.
    walk.unreadable = [&view, &wanted](const std::string& path, LeftOut kind, int error) {
        if (kind != LeftOut::File || IsWantedExt(ExtensionOf(path), wanted)) {
            view.NoteUnreadable(path, platform::ErrorText(error));
        }
    };
    // Of any kind: a file under a private name hides behind its leading dot.
    walk.leftover = [&view](const std::string& path, LeftoverCause cause, int error) {
        view.NoteLeftover(path, cause, error);
    };

    FileListing baseListing;
    FileListing targetListing;
    ListFilesRecursive(baseListing, baseFolder, tick, walk);
    if (!sameFolder) {
        ListFilesRecursive(targetListing, targetFolder, tick, walk);
    }

    // One tree: both sides share one listing and one selection.
    FileListing baseSelection = SelectWanted(baseListing, wanted, request.minSize, request.maxSize);
    if (baseSelection.empty()) {
        return warn(texts::kNoBaseFiles);
    }
    FileListing targetSelection;
    if (!sameFolder) {
        targetSelection = SelectWanted(targetListing, wanted, request.minSize, request.maxSize);
        if (targetSelection.empty()) {
            return warn(texts::kNoTargetFiles);
        }
    }

    const PairingOptions options{
        .baseRootLength = RootLength(baseFolder),
        .targetRootLength = RootLength(sameFolder ? baseFolder : targetFolder),
        .verifyContents = request.verifyContents,
        .followLinks = request.followLinks,
        .sameExtensionOnly = [&view] { return view.ReadSameExtensionOnly(); },
        .ioThreads = tuning.ioThreads,
        .stop = tuning.stop,
    };
    PairDuplicates(view, pacer, baseSelection, sameFolder ? baseSelection : targetSelection,
                   options);
    return SearchOutcome::Completed;
}

}  // namespace

SearchOutcome FindDuplicates(SearchView& view, const SearchTuning& tuning) {
    StoppableView stoppable(view, tuning.stop);
    try {
        return Check(stoppable, tuning);
    } catch (const CheckStopped&) {
        return SearchOutcome::Stopped;
    }
}

}  // namespace pairsift
