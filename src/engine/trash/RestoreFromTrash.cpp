#include "trash/RestoreFromTrash.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/PrivateName.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "trash/TrashInfo.h"
#include "trash/TrashPlaces.h"

namespace pairsift {
namespace {

RestoreOutcome Outcome(RestoreVerdict verdict, int error = 0) {
    return RestoreOutcome{verdict, error};
}

// A trash folder or entry that cannot be found means the file left the Trash.
RestoreOutcome Missing(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP
               ? Outcome(RestoreVerdict::GoneFromTrash)
               : Outcome(RestoreVerdict::Failed, error);
}

// Puts a file that left its trash entry for a moment back there: failed, with
// the reason the file did not go back, when the entry's name was taken meanwhile.
RestoreOutcome BackInTrash(int from, const std::string& name, int files, const std::string& entry,
                           RestoreOutcome outcome) {
    const auto back = platform::RenameNoReplace(from, name.c_str(), files, entry.c_str());
    return back ? outcome : Outcome(RestoreVerdict::Failed, back.error());
}

// A trash folder, held while its files and info folders are worked in.
struct TrashFolders {
    platform::UniqueFd trash;
    platform::UniqueFd files;
    platform::UniqueFd info;
};

// The trash's folders, where its entry still holds the very file that was put
// there, unchanged; else the outcome that ends the restore.
std::optional<RestoreOutcome> OpenEntry(const TrashedFile& file, TrashFolders& opened) {
    auto trash = platform::OpenFolder(file.trashFolder);
    if (!trash) {
        return Missing(trash.error());
    }
    opened.trash = trash.take();
    auto files = platform::OpenSubfolder(opened.trash.Get(), TrashPlaces::kFilesName, false);
    if (!files) {
        return Missing(files.error());
    }
    opened.files = files.take();
    const auto there = platform::StatusAt(opened.files.Get(), file.entryName.c_str());
    if (!there) {
        return Missing(there.error());
    }
    if (!there->regular || there->identity != file.original.identity) {
        return Outcome(RestoreVerdict::GoneFromTrash);
    }
    if (there->changedNs != file.changedNs) {
        return Outcome(RestoreVerdict::ChangedInTrash);
    }
    // Opened before anything moves, so that the file never goes without its
    // .trashinfo going too.
    auto info = platform::OpenSubfolder(opened.trash.Get(), TrashPlaces::kInfoName, false);
    if (!info) {
        return Outcome(RestoreVerdict::Failed, info.error());
    }
    opened.info = info.take();
    return std::nullopt;
}

// The folder the file left, reached again from the named folder, and its free
// name there; else the outcome that ends the restore.
std::optional<RestoreOutcome> ReachPlace(const TrashedFile& file, platform::UniqueFd& folder,
                                         std::string& place) {
    std::string_view placeName;
    auto opened =
        platform::OpenParentBelowRoot(file.original.path, file.original.rootLength, placeName);
    if (!opened) {
        return Outcome(RestoreVerdict::Failed, opened.error());
    }
    folder = opened.take();
    const auto reached = platform::StatusAt(folder.Get(), ".");
    if (!reached) {
        return Outcome(RestoreVerdict::Failed, reached.error());
    }
    if (reached->identity != file.folder) {
        return Outcome(RestoreVerdict::FolderReplaced);
    }
    place = placeName;
    if (const auto taken = platform::StatusAt(folder.Get(), place.c_str()); taken) {
        return Outcome(RestoreVerdict::PlaceTaken);
    } else if (taken.error() != ENOENT) {
        return Outcome(RestoreVerdict::Failed, taken.error());
    }
    return std::nullopt;
}

// Moves the file from its entry to place in folder. First under a name of our
// own, where what moved is checked: another file put under the entry's name
// since the look never shows at the file's place. It keeps the file's name, so
// that the next check puts back a file an undo cut short left there.
std::optional<RestoreOutcome> MoveToPlace(const TrashedFile& file, int files, int folder,
                                          const std::string& place) {
    const std::string& entry = file.entryName;
    std::string aside;
    int error = RenameToPrivateName(files, entry, folder, kRestoringPrefix, place, aside).error();
    if (error == ENOENT && !platform::StatusAt(files, entry.c_str())) {
        return Outcome(RestoreVerdict::GoneFromTrash);
    }
    if (error != 0) {
        return Outcome(RestoreVerdict::Failed, error);
    }
    // A check that met the private name meanwhile put the file back under its
    // name, as this was about to.
    const auto atPlace = [&] {
        const auto back = platform::StatusAt(folder, place.c_str());
        return back && back->regular && back->identity == file.original.identity;
    };
    const auto moved = platform::StatusAt(folder, aside.c_str());
    error = moved.error();
    if (!moved && error == ENOENT && atPlace()) {
        error = 0;
    } else {
        if (!moved || !moved->regular || moved->identity != file.original.identity) {
            return BackInTrash(folder, aside, files, entry, Outcome(RestoreVerdict::GoneFromTrash));
        }
        error = platform::RenameNoReplace(folder, aside.c_str(), folder, place.c_str()).error();
        if (error == ENOENT && atPlace()) {
            error = 0;
        }
    }
    if (error != 0) {
        return BackInTrash(folder, aside, files, entry,
                           error == EEXIST ? Outcome(RestoreVerdict::PlaceTaken)
                                           : Outcome(RestoreVerdict::Failed, error));
    }
    return std::nullopt;
}

// changedNs gets the file's change time at its place once it is restored.
RestoreOutcome Restore(const TrashedFile& file, std::int64_t& changedNs) {
    TrashFolders trash;
    if (const auto ended = OpenEntry(file, trash)) {
        return *ended;
    }
    platform::UniqueFd folder;
    std::string place;
    if (const auto ended = ReachPlace(file, folder, place)) {
        return *ended;
    }
    if (const auto ended = MoveToPlace(file, trash.files.Get(), folder.Get(), place)) {
        return *ended;
    }
    // A .trashinfo left without its file would show as a broken entry: one that
    // cannot be removed takes the file back to it.
    const int error =
        platform::UnlinkAt(trash.info.Get(), TrashInfo::FileName(file.entryName).c_str()).error();
    if (error != 0 && error != ENOENT &&
        platform::RenameNoReplace(folder.Get(), place.c_str(), trash.files.Get(),
                                  file.entryName.c_str())) {
        return Outcome(RestoreVerdict::Failed, error);
    }
    const auto restored = platform::StatusAt(folder.Get(), place.c_str());
    changedNs = restored ? restored->changedNs : 0;
    return Outcome(RestoreVerdict::Restored);
}

}  // namespace

RestoreOutcome RestoreFromTrash(const TrashedFile& file) {
    std::int64_t changedNs = 0;
    return Restore(file, changedNs);
}

std::vector<RestoreOutcome> RestoreFromTrash(const std::vector<TrashedFile>& files,
                                             std::stop_token stop) {
    // Moving one name of a file with several changes the change time that the
    // records of its other names hold.
    std::vector<TrashedFile> pending(files);
    std::vector<RestoreOutcome> outcomes;
    outcomes.reserve(files.size());
    for (std::size_t i = 0; i < pending.size() && !stop.stop_requested(); ++i) {
        std::int64_t changedNs = 0;
        outcomes.push_back(Restore(pending[i], changedNs));
        if (outcomes.back().verdict != RestoreVerdict::Restored) {
            continue;
        }
        for (std::size_t later = i + 1; later < pending.size(); ++later) {
            if (pending[later].original.identity == pending[i].original.identity) {
                pending[later].changedNs = changedNs;
            }
        }
    }
    return outcomes;
}

}  // namespace pairsift
