#include "RestoreFromTrash.h"

#include <cerrno>
#include <string>
#include <string_view>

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

// Whether the entry name of folder is the trashed file; untouched since it was
// put there, when asked.
bool IsTheFile(int folder, const std::string& name, const TrashedFile& file, bool untouched,
               int& error) {
    const auto status = platform::StatusAt(folder, name.c_str(), error);
    return status && status->regular && status->identity == file.original.identity &&
           (!untouched || status->changedNs == file.changedNs);
}

}  // namespace

RestoreOutcome RestoreFromTrash(const TrashedFile& file) {
    int error = 0;
    const platform::UniqueFd trash = platform::OpenFolder(file.trashFolder, error);
    if (!trash) {
        return Missing(error);
    }
    const platform::UniqueFd files = platform::OpenSubfolder(trash.Get(), "files", false, error);
    if (!files) {
        return Missing(error);
    }
    const std::string& entry = file.entryName;
    if (!IsTheFile(files.Get(), entry, file, true, error)) {
        return error != 0 ? Missing(error) : Outcome(RestoreVerdict::GoneFromTrash);
    }
    std::string_view placeName;
    const platform::UniqueFd folder = platform::OpenParentBelowRoot(
        file.original.path, file.original.rootLength, placeName, error);
    if (!folder) {
        return Outcome(RestoreVerdict::Failed, error);
    }
    const std::string place(placeName);
    error = platform::RenameNoReplace(files.Get(), entry.c_str(), folder.Get(), place.c_str());
    if (error == EEXIST) {
        return Outcome(RestoreVerdict::PlaceTaken);
    }
    if (error == ENOENT) {
        int ignored = 0;
        if (!platform::StatusAt(files.Get(), entry.c_str(), ignored)) {
            return Outcome(RestoreVerdict::GoneFromTrash);
        }
    }
    if (error != 0) {
        return Outcome(RestoreVerdict::Failed, error);
    }
    // Another file put under the entry's name between the look and the move goes
    // back where it was found. (The move itself changed the change time.)
    if (!IsTheFile(folder.Get(), place, file, false, error)) {
        platform::RenameNoReplace(folder.Get(), place.c_str(), files.Get(), entry.c_str());
        return Outcome(RestoreVerdict::GoneFromTrash);
    }
    // Without its file the .trashinfo would show as a broken entry.
    const platform::UniqueFd info = platform::OpenSubfolder(trash.Get(), "info", false, error);
    if (info) {
        platform::UnlinkAt(info.Get(), (entry + ".trashinfo").c_str());
    }
    return Outcome(RestoreVerdict::Restored);
}

std::vector<RestoreOutcome> RestoreFromTrash(const std::vector<TrashedFile>& files) {
    std::vector<RestoreOutcome> outcomes;
    outcomes.reserve(files.size());
    for (const TrashedFile& file : files) {
        outcomes.push_back(RestoreFromTrash(file));
    }
    return outcomes;
}

}  // namespace pairsift
