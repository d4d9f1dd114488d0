#include "trash/TrashDestination.h"

#include <cerrno>
#include <cstdint>

#include "platform/FileOps.h"
#include "platform/Mounts.h"
#include "platform/Platform.h"

namespace pairsift {
namespace {

// A folder of the user's own inside parent, made with mode 0700 when missing:
// never a link, never another user's (who could otherwise empty it). One that is
// not such a folder gives EXDEV: no trash can be kept there.
platform::UniqueFd OwnFolder(int parent, const char* name, uid_t uid, int& error) {
    const int made = platform::MakeFolderAt(parent, name, 0700);
    if (made != 0 && made != EEXIST) {
        error = made;
        return {};
    }
    platform::UniqueFd fd = platform::OpenSubfolder(parent, name, false, error);
    if (!fd) {
        if (error == ELOOP || error == ENOTDIR) {
            error = EXDEV;  // a link or a file in its place
        }
        return fd;
    }
    const auto owner = platform::StatusOf(fd.Get());
    if (!owner) {
        error = errno;
        return {};
    }
    if (!owner->directory || owner->owner != static_cast<std::uint32_t>(uid)) {
        error = EXDEV;
        return {};
    }
    return fd;
}

// A trash folder of the user's own, with its files/ and info/ of the user's own.
platform::UniqueFd OwnTrash(int parent, const char* name, uid_t uid, int& error) {
    platform::UniqueFd trash = OwnFolder(parent, name, uid, error);
    if (!trash || !OwnFolder(trash.Get(), TrashPlaces::kFilesName, uid, error) ||
        !OwnFolder(trash.Get(), TrashPlaces::kInfoName, uid, error)) {
        return {};
    }
    return trash;
}

// Opens a folder path, making the missing folders on its way with mode 0700.
platform::UniqueFd OpenOrMakeFolders(const std::string& path, int& error) {
    platform::UniqueFd fd = platform::OpenFolder(path, error);
    if (fd || error != ENOENT) {
        return fd;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return {};
    }
    const platform::UniqueFd parent = OpenOrMakeFolders(path.substr(0, slash), error);
    if (!parent) {
        return {};
    }
    const std::string name = path.substr(slash + 1);
    const int made = platform::MakeFolderAt(parent.Get(), name.c_str(), 0700);
    if (made != 0 && made != EEXIST) {
        error = made;
        return {};
    }
    return platform::OpenSubfolder(parent.Get(), name.c_str(), true, error);
}

// The path the home trash records for a file: absolute, and by its text as
// desktops read it, the folder as the kernel names it now (no links, no "..")
// where it can say.
std::string HomeRecorded(int folder, const std::string& originalPath) {
    const std::string folderPath = platform::FolderPathOf(folder);
    const std::size_t slash = originalPath.find_last_of('/');
    const std::string name =
        slash == std::string::npos ? originalPath : originalPath.substr(slash + 1);
    if (!folderPath.empty()) {
        return (folderPath == "/" ? "" : folderPath) + "/" + name;
    }
    if (originalPath.starts_with('/')) {
        return originalPath;
    }
    int ignored = 0;
    return platform::CurrentFolder(ignored) + "/" + originalPath;
}

}  // namespace

std::optional<TrashDestination> TrashDestination::For(const TrashPlaces& places, int folder,
                                                      const std::string& name,
                                                      const std::string& originalPath, int& error) {
    error = 0;
    std::optional<TrashDestination> place = Home(places, folder, originalPath, error);
    const int homeError = error;
    if (!place) {
        error = 0;
        place = Top(places, folder, name, error);
    }
    if (!place) {
        const auto systems = [](int e) { return e != 0 && e != EXDEV; };
        error = systems(homeError) ? homeError : systems(error) ? error : EXDEV;
    }
    return place;
}

std::optional<TrashDestination> TrashDestination::Home(const TrashPlaces& places, int folder,
                                                       const std::string& originalPath,
                                                       int& error) {
    const std::string& dataHome = places.Env().dataHome;
    if (dataHome.empty()) {
        return std::nullopt;
    }
    // A rename works within one mount only: a bind mount of the home's own file
    // system is another mount.
    const auto fileMount = platform::MountOf(folder);
    const std::string trashPath = places.HomeTrash();
    const auto homeMount = platform::MountOfPath(trashPath);
    if (!fileMount || !homeMount || !(*fileMount == *homeMount)) {
        return std::nullopt;
    }
    const platform::UniqueFd data = OpenOrMakeFolders(dataHome, error);
    if (!data) {
        return std::nullopt;
    }
    TrashDestination place;
    place.trash = OwnTrash(data.Get(), TrashPlaces::kHomeName, places.Env().uid, error);
    if (!place.trash) {
        return std::nullopt;
    }
    place.trashPath = trashPath;
    place.recorded = HomeRecorded(folder, originalPath);
    return place;
}

std::optional<TrashDestination> TrashDestination::Top(const TrashPlaces& places, int folder,
                                                      const std::string& name, int& error) {
    const platform::UniqueFd top = platform::TopOfMount(folder, error);
    if (!top) {
        return std::nullopt;
    }
    const auto below = platform::PathBelow(top.Get(), folder);
    if (!below) {
        error = EXDEV;
        return std::nullopt;
    }
    TrashDestination place;
    // Paths in a file system's own trash are relative to its top folder.
    place.recorded = below->empty() ? name : *below + "/" + name;
    const std::string topPath = platform::FolderPathOf(top.Get());
    const uid_t uid = places.Env().uid;
    const std::string uidText = std::to_string(uid);
    // $top/.Trash/$uid, when .Trash is a real folder with the sticky bit.
    int shared = 0;
    const auto owner = platform::StatusAt(top.Get(), TrashPlaces::kSharedTopName, shared);
    if (owner && owner->directory && !owner->link && owner->sticky) {
        int ignored = 0;
        const platform::UniqueFd dotTrash =
            platform::OpenSubfolder(top.Get(), TrashPlaces::kSharedTopName, false, ignored);
        const auto opened = dotTrash ? platform::StatusOf(dotTrash.Get()) : std::nullopt;
        if (opened && opened->directory && opened->sticky) {
            place.trash = OwnTrash(dotTrash.Get(), uidText.c_str(), uid, ignored);
            if (place.trash) {
                place.trashPath = topPath + "/" + TrashPlaces::kSharedTopName + "/" + uidText;
                return place;
            }
        }
    }
    // Else $top/.Trash-$uid, the user's alone.
    const std::string own = TrashPlaces::OwnTopName(uid);
    place.trash = OwnTrash(top.Get(), own.c_str(), uid, error);
    if (!place.trash) {
        int ignored = 0;
        if ((error == EACCES || error == EPERM) &&
            !platform::StatusAt(top.Get(), own.c_str(), ignored)) {
            error = EXDEV;  // a top folder where this user may make no trash folder
        }
        return std::nullopt;
    }
    place.trashPath = (topPath == "/" ? "" : topPath) + "/" + own;
    return place;
}

}  // namespace pairsift
