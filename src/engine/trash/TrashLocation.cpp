#include "trash/TrashLocation.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/FileIdentity.h"
#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Platform.h"
#include "trash/TrashMounts.h"

namespace pairsift {
namespace {

bool Is(const std::optional<FileIdentity>& a, const FileIdentity& b) {
    return a && *a == b;
}

// Whether a mount on the way up shows a folder in a trash elsewhere.
bool ThroughMountInTrash(const TrashPlaces& places,
                         const std::vector<platform::FolderAbove>& chain) {
    std::vector<std::uint64_t> mounts;
    for (const platform::FolderAbove& above : chain) {
        if (above.mount != 0) {
            mounts.push_back(above.mount);
        }
    }
    if (mounts.empty()) {
        return false;
    }
    const std::vector<platform::MountEntry> inTrash = TrashMounts(places).InTrash();
    return std::any_of(inTrash.begin(), inTrash.end(), [&](const auto& mount) {
        return std::find(mounts.begin(), mounts.end(), mount.id) != mounts.end();
    });
}

// The trash folder (holding files/ and info/) whose files folder the open folder
// may be: the home trash, a mount's ".Trash-UID", or a user's folder in its
// ".Trash". Opened, and still the folder the climb met; else none.
platform::UniqueFd TrashAbove(int folder, const std::vector<platform::FolderAbove>& chain,
                              const TrashPlaces::HomeFolders& home, const std::string& kernelPath) {
    platform::UniqueFd trash;
    std::optional<FileIdentity> trashIdentity;
    if (Is(home.files, chain[0].identity)) {
        trash = platform::OpenFolder(home.path).value_or({});
        trashIdentity = home.trash;
    } else if (chain.size() > 1 &&
               (Is(home.trash, chain[1].identity) ||
                chain[1].nameAtTop.starts_with(TrashPlaces::kOwnTopPrefix) ||
                (chain.size() > 2 && chain[2].nameAtTop == TrashPlaces::kSharedTopName) ||
                TrashPlaces::IsHomeLayoutFiles(kernelPath))) {
        trash = platform::OpenParentFolder(folder).value_or({});
        trashIdentity = chain[1].identity;
    }
    if (!trash) {
        return {};
    }
    const auto opened = platform::StatusOf(trash.Get());
    if (!opened || !Is(trashIdentity, opened->identity)) {
        return {};
    }
    return trash;
}

// The info folder of a trash whose files folder is the given one; none where
// files is another folder.
platform::UniqueFd InfoFolderOf(int trash, const FileIdentity& files) {
    const auto found = platform::StatusAt(trash, TrashPlaces::kFilesName);
    if (!found || !found->directory || found->identity != files) {
        return {};
    }
    platform::UniqueFd info =
        platform::OpenSubfolder(trash, TrashPlaces::kInfoName, false).value_or({});
    // Another mount over it shows another Trash's info folder, whose .trashinfo
    // of the same name belongs to a file still there.
    const auto trashMount = platform::MountOf(trash);
    const auto infoMount = info ? platform::MountOf(info.Get()) : std::nullopt;
    if (!trashMount || !infoMount || !(*trashMount == *infoMount)) {
        return {};
    }
    return info;
}

}  // namespace

platform::SysResult<TrashLocation> TrashLocation::Of(const TrashPlaces& places, int folder) {
    TrashLocation where;
    const auto climbed = platform::FoldersAbove(folder);
    if (!climbed) {
        return platform::SysError{climbed.error()};
    }
    const std::vector<platform::FolderAbove>& chain = *climbed;
    if (chain.empty()) {
        return where;
    }
    // The home trash, and its files and info folders, which a bind mount may show
    // at a place of their own.
    const TrashPlaces::HomeFolders home = places.HomeFoldersFor(chain);
    // The kernel's name of the folder tells another user's home trash, which no
    // identity of this process's leads to.
    const std::string kernelPath = platform::FolderPathOf(folder);
    where.inTrash = TrashPlaces::OnTheWay(chain, home) ||
                    TrashPlaces::InHomeTrashLayout(kernelPath) ||
                    ThroughMountInTrash(places, chain);
    if (!where.inTrash) {
        return where;
    }
    const platform::UniqueFd trash = TrashAbove(folder, chain, home, kernelPath);
    if (trash) {
        where.infoFolder = InfoFolderOf(trash.Get(), chain[0].identity);
    }
    return where;
}

}  // namespace pairsift
