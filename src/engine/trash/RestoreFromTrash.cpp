#include "trash/RestoreFromTrash.h"

#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/PrivateName.h"
#include "platform/FileOps.h"
#include "platform/Platform.h"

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

// changedNs gets the file's change time at its place once it is restored.
RestoreOutcome Restore(const TrashedFile& file, std::int64_t& changedNs) {
    const auto trashOpened = platform::OpenFolder(file.trashFolder);
    if (!trashOpened) {
        return Missing(trashOpened.error());
    }
    const platform::UniqueFd& trash = *trashOpened;
    const auto filesOpened = platform::OpenSubfolder(trash.Get(), "files", false);
    if (!filesOpened) {
        return Missing(filesOpened.error());
    }
    const platform::UniqueFd& files = *filesOpened;
    const std::string& entry = file.entryName;
    const auto there = platform::StatusAt(files.Get(), entry.c_str());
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
    const auto infoOpened = platform::OpenSubfolder(trash.Get(), "info", false);
    if (!infoOpened) {
        return Outcome(RestoreVerdict::Failed, infoOpened.error());
    }
    const platform::UniqueFd& info = *infoOpened;
    std::string_view placeName;
    const auto folderOpened =
        platform::OpenParentBelowRoot(file.original.path, file.original.rootLength, placeName);
    if (!folderOpened) {
        return Outcome(RestoreVerdict::Failed, folderOpened.error());
    }
    const platform::UniqueFd& folder = *folderOpened;
    const auto reached = platform::StatusAt(folder.Get(), ".");
    if (!reached) {
        return Outcome(RestoreVerdict::Failed, reached.error());
    }
    if (reached->identity != file.folder) {
        return Outcome(RestoreVerdict::FolderReplaced);
    }
    const std::string place(placeName);
    if (const auto taken = platform::StatusAt(folder.Get(), place.c_str()); taken) {
        return Outcome(RestoreVerdict::PlaceTaken);
    } else if (taken.error() != ENOENT) {
        return Outcome(RestoreVerdict::Failed, taken.error());
    }
    // First under a name of our own, where what moved is checked: another file
    // put under the entry's name since the look never shows at the file's place.
    // It keeps the file's name, so that the next check puts back a file an undo
    // cut short left there.
    std::string aside;
    int error =
        RenameToPrivateName(files.Get(), entry, folder.Get(), kRestoringPrefix, place, aside)
            .error();
    if (error == ENOENT && !platform::StatusAt(files.Get(), entry.c_str())) {
        return Outcome(RestoreVerdict::GoneFromTrash);
    }
    if (error != 0) {
        return Outcome(RestoreVerdict::Failed, error);
    }
    // A check that met the private name meanwhile put the file back under its
    // name, as this was about to.
    const auto atPlace = [&] {
        const auto back = platform::StatusAt(folder.Get(), place.c_str());
        return back && back->regular && back->identity == file.original.identity;
    };
    const auto moved = platform::StatusAt(folder.Get(), aside.c_str());
    error = moved.error();
    if (!moved && error == ENOENT && atPlace()) {
        error = 0;
    } else {
        if (!moved || !moved->regular || moved->identity != file.original.identity) {
            return BackInTrash(folder.Get(), aside, files.Get(), entry,
                               Outcome(RestoreVerdict::GoneFromTrash));
        }
        error = platform::RenameNoReplace(folder.Get(), aside.c_str(), folder.Get(), place.c_str())
                    .error();
        if (error == ENOENT && atPlace()) {
            error = 0;
        }
    }
    if (error != 0) {
        return BackInTrash(folder.Get(), aside, files.Get(), entry,
                           error == EEXIST ? Outcome(RestoreVerdict::PlaceTaken)
                                           : Outcome(RestoreVerdict::Failed, error));
    }
    // A .trashinfo left without its file would show as a broken entry: one that
    // cannot be removed takes the file back to it.
    error = platform::UnlinkAt(info.Get(), (entry + ".trashinfo").c_str()).error();
    if (error != 0 && error != ENOENT &&
        platform::RenameNoReplace(folder.Get(), place.c_str(), files.Get(), entry.c_str())) {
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

std::vector<RestoreOutcome> RestoreFromTrash(const std::vector<TrashedFile>& files) {
    // Moving one name of a file with several changes the change time that the
    // records of its other names hold.
    std::vector<TrashedFile> pending(files);
    std::vector<RestoreOutcome> outcomes;
    outcomes.reserve(files.size());
    for (std::size_t i = 0; i < pending.size(); ++i) {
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
