#include "check/FindDuplicates.h"

#include <atomic>
#include <cerrno>
#include <functional>
#include <limits>
#include <optional>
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
#include "trash/TrashLocation.h"
#include "trash/TrashMounts.h"
#include "trash/TrashPlaces.h"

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

// Whether a folder is, or lies inside, a Trash folder: its files are copies the
// user threw away, and as the standard they would let the originals go.
bool InTrash(const std::string& folder) {
    const auto fd = platform::OpenFolder(folder);
    if (!fd) {
        return false;  // nothing of it can be listed either
    }
    const auto where = TrashLocation::Of(TrashPlaces(TrashPlaces::FromProcess()), fd->Get());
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

SearchOutcome Warned(SearchView& view, const char* text) {
    view.Warn(text);
    return SearchOutcome::Warned;
}

// The base and target folders as the request names them: each an existing
// folder, and the base in no Trash; else the text of the warning. An empty
// target is the base, and the view shows it so.
const char* NamedFolders(SearchView& view, const SearchRequest& request, std::string& baseText,
                         std::string& targetText) {
    if (Trim(request.baseFolder).empty()) {
        return texts::kNoBaseFolder;
    }
    baseText = FolderText(request.baseFolder);
    if (!platform::IsExistingDirectory(baseText)) {
        return texts::kBadBaseFolder;
    }
    if (InTrash(baseText)) {
        return texts::kBaseInTrash;
    }
    if (Trim(request.targetFolder).empty()) {
        view.SetTargetFolderText(baseText);
        targetText = baseText;
    } else {
        targetText = FolderText(request.targetFolder);
    }
    if (!platform::IsExistingDirectory(targetText)) {
        return texts::kBadTargetFolder;
    }
    return nullptr;
}

// The folders a check lists: absolute and normalized, and whether they are one.
struct ListedFolders {
    std::string base;
    std::string target;
    bool same = false;
};

ListedFolders FoldersToList(const std::string& baseText, const std::string& targetText) {
    ListedFolders folders;
    folders.base = NormalizedFolder(Absolute(baseText));
    folders.target = NormalizedFolder(Absolute(targetText));
    folders.same = SameFolder(folders.base, folders.target);
    return folders;
}

// What the stages of one check share once its request has passed.
struct CheckRun {
    SearchView& view;
    YieldPacer& pacer;
    const SearchTuning& tuning;
    const SearchRequest& request;
    const KTStringList& wanted;
};

// A base tree and a target tree's files (none in the target's where both are one).
struct TwoListings {
    FileListing base;
    FileListing target;
};

// A pattern is matched below the named folders; one that spells out a named
// folder's own path would silently match nothing and leave in what the user
// meant to leave out.
bool SpellsNamedFolder(const std::vector<std::string>& excludes, const ListedFolders& folders) {
    for (const std::string& pattern : excludes) {
        for (const std::string* folder : {&folders.base, &folders.target}) {
            // Below "/" an anchored pattern and an absolute path are one and the same.
            const std::string_view bare(folder->data(), folder->size() - 1);  // without "/"
            if (!bare.empty() && pattern.starts_with(bare) &&
                (pattern.size() == bare.size() || pattern[bare.size()] == '/')) {
                return true;
            }
        }
    }
    return false;
}

// A Trash is never listed, its files being copies the user threw away: the home
// Trash, the folders of a Trash that mounts show, and with links followed any
// folder in a Trash that a link leads to.
void LeaveOutTrashes(WalkOptions& walk) {
    const TrashPlaces places(TrashPlaces::FromProcess());
    const std::optional<FileIdentity> home = places.HomeTrashIdentity();
    walk.skipFolders = home ? std::vector<FileIdentity>{*home} : std::vector<FileIdentity>{};
    walk.skipMountTops = TrashMounts(places).ShownByMounts();
    walk.inTrash = [](int folder) {
        const auto where = TrashLocation::Of(TrashPlaces(TrashPlaces::FromProcess()), folder);
        return where && where->inTrash;
    };
}

// Lists the base tree, and the target tree where it is another; else the text of
// the warning.
const char* Walk(const CheckRun& run, const ListedFolders& folders, TwoListings& listed) {
    SearchView& view = run.view;
    YieldPacer& pacer = run.pacer;
    std::atomic<std::uint64_t> filesRead{0};
    const std::function<void()> tick = [&view, &pacer, &filesRead] {
        view.ShowListedCount(filesRead.load(std::memory_order_relaxed));
        pacer.Tick();
    };
    WalkOptions walk;
    walk.followLinks = run.request.followLinks;
    walk.ioThreads = run.tuning.ioThreads;
    walk.stop = run.tuning.stop;
    LeaveOutTrashes(walk);
    if (SpellsNamedFolder(run.request.excludes, folders)) {
        return texts::kExcludeSpellsFolder;
    }
    const ExcludeRules exclude(run.request.excludes);
    walk.exclude = &exclude;
    walk.filesRead = &filesRead;
    walk.wantedFile = [&wanted = run.wanted](std::string_view name) {
        return IsWantedExt(ExtensionOf(name), wanted);
    };
    // A file of a kind the check does not want was never going to be compared.
    walk.unreadable = [&view, &wanted = run.wanted](const std::string& path, LeftOut kind,
                                                    int error) {
        if (kind != LeftOut::File || IsWantedExt(ExtensionOf(path), wanted)) {
            view.NoteUnreadable(path, platform::ErrorText(error));
        }
    };
    // Of any kind: a file under a private name hides behind its leading dot.
    walk.leftover = [&view](const std::string& path, LeftoverCause cause, int error) {
        view.NoteLeftover(path, cause, error);
    };
    ListFilesRecursive(listed.base, folders.base, tick, walk);
    if (!folders.same) {
        ListFilesRecursive(listed.target, folders.target, tick, walk);
    }
    return nullptr;
}

// The files of the wanted kinds and sizes; else the text of the warning. One
// tree: both sides share one listing and one selection.
const char* KeepWanted(const CheckRun& run, const ListedFolders& folders, TwoListings& listed,
                       TwoListings& selected) {
    const SearchRequest& request = run.request;
    selected.base = SelectWanted(listed.base, run.wanted, request.minSize, request.maxSize);
    if (selected.base.empty()) {
        return texts::kNoBaseFiles;
    }
    if (!folders.same) {
        selected.target = SelectWanted(listed.target, run.wanted, request.minSize, request.maxSize);
        if (selected.target.empty()) {
            return texts::kNoTargetFiles;
        }
    }
    return nullptr;
}

// Pairs the files kept, each pair reported through the view.
void Pair(const CheckRun& run, const ListedFolders& folders, const TwoListings& selected) {
    SearchView& view = run.view;
    const PairingOptions options{
        .baseRootLength = RootLength(folders.base),
        .targetRootLength = RootLength(folders.same ? folders.base : folders.target),
        .verifyContents = run.request.verifyContents,
        .followLinks = run.request.followLinks,
        .sameExtensionOnly = [&view] { return view.ReadSameExtensionOnly(); },
        .ioThreads = run.tuning.ioThreads,
        .stop = run.tuning.stop,
    };
    PairDuplicates(view, run.pacer, selected.base, folders.same ? selected.base : selected.target,
                   options);
}

// Reads the request, checks the folders, walks, keeps the wanted files and pairs
// them.
SearchOutcome Check(SearchView& view, const SearchTuning& tuning) {
    view.ShowCounts(0, 0, 0, 0);
    view.ClearResults();
    const SearchRequest request = view.ReadRequest();
    const KTStringList wanted = BuildWantedExtensions(request);
    if (wanted.Empty()) {
        return Warned(view, texts::kNoExtensions);
    }
    std::string baseText;
    std::string targetText;
    if (const char* warning = NamedFolders(view, request, baseText, targetText)) {
        return Warned(view, warning);
    }

    YieldPacer pacer(view, tuning.yieldInterval, tuning.stop);
    view.SetStatus(texts::kStatusListing);
    view.RepaintWindow();
    pacer.Yield();

    const CheckRun run{view, pacer, tuning, request, wanted};
    const ListedFolders folders = FoldersToList(baseText, targetText);
    TwoListings listed;
    if (const char* warning = Walk(run, folders, listed)) {
        return Warned(view, warning);
    }
    TwoListings selected;
    if (const char* warning = KeepWanted(run, folders, listed, selected)) {
        return Warned(view, warning);
    }
    Pair(run, folders, selected);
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
