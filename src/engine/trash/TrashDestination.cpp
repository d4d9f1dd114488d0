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
platform::SysResult<platform::UniqueFd> OwnFolder(int parent, const char* name, uid_t uid) {
    const auto made = platform::MakeFolderAt(parent, name, 0700);
    if (!made && made.error() != EEXIST) {
        return platform::SysError{made.error()};
    }
    auto fd = platform::OpenSubfolder(parent, name, false);
    if (!fd) {
        if (fd.error() == ELOOP || fd.error() == ENOTDIR) {
            return platform::SysError{EXDEV};  // a link or a file in its place
        }
        return fd;
    }
    const auto owner = platform::StatusOf(fd->Get());
    if (!owner) {
        return platform::SysError{owner.error()};
    }
    if (!owner->directory || owner->owner != static_cast<std::uint32_t>(uid)) {
        return platform::SysError{EXDEV};
    }
    return fd;
}

// A trash folder of the user's own, with its files/ and info/ of the user's own.
platform::SysResult<platform::UniqueFd> OwnTrash(int parent, const char* name, uid_t uid) {
    auto trash = OwnFolder(parent, name, uid);
    if (!trash) {
        return trash;
    }
    for (const char* inside : {TrashPlaces::kFilesName, TrashPlaces::kInfoName}) {
        if (const auto made = OwnFolder(trash->Get(), inside, uid); !made) {
            return platform::SysError{made.error()};
        }
    }
    return trash;
}

// Opens a folder path, making the missing folders on its way with mode 0700.
platform::SysResult<platform::UniqueFd> OpenOrMakeFolders(const std::string& path) {
    auto fd = platform::OpenFolder(path);
    if (fd || fd.error() != ENOENT) {
        return fd;
    }
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) {
        return fd;
    }
    const auto parent = OpenOrMakeFolders(path.substr(0, slash));
    if (!parent) {
        return platform::SysError{parent.error()};
    }
    const std::string name = path.substr(slash + 1);
    const auto made = platform::MakeFolderAt(parent->Get(), name.c_str(), 0700);
    if (!made && made.error() != EEXIST) {
        return platform::SysError{made.error()};
    }
    return platform::OpenSubfolder(parent->Get(), name.c_str(), true);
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
    const auto current = platform::CurrentFolder();
    return (current ? *current : std::string()) + "/" + originalPath;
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
    const auto data = OpenOrMakeFolders(dataHome);
    if (!data) {
        error = data.error();
        return std::nullopt;
    }
    auto trash = OwnTrash(data->Get(), TrashPlaces::kHomeName, places.Env().uid);
    if (!trash) {
        error = trash.error();
        return std::nullopt;
    }
    TrashDestination place;
    place.trash = trash.take();
    place.trashPath = trashPath;
    place.recorded = HomeRecorded(folder, originalPath);
    return place;
}

std::optional<TrashDestination> TrashDestination::Top(const TrashPlaces& places, int folder,
                                                      const std::string& name, int& error) {
    const auto topOpened = platform::TopOfMount(folder);
    if (!topOpened) {
        error = topOpened.error();
        return std::nullopt;
    }
    const platform::UniqueFd& top = *topOpened;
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
    const auto owner = platform::StatusAt(top.Get(), TrashPlaces::kSharedTopName);
    if (owner && owner->directory && !owner->link && owner->sticky) {
        if (const auto dotTrash =
                platform::OpenSubfolder(top.Get(), TrashPlaces::kSharedTopName, false)) {
            const auto opened = platform::StatusOf(dotTrash->Get());
            if (opened && opened->directory && opened->sticky) {
                if (auto trash = OwnTrash(dotTrash->Get(), uidText.c_str(), uid)) {
                    place.trash = trash.take();
                    place.trashPath = topPath + "/" + TrashPlaces::kSharedTopName + "/" + uidText;
                    return place;
                }
            }
        }
    }
    // Else $top/.Trash-$uid, the user's alone.
    const std::string own = TrashPlaces::OwnTopName(uid);
    auto trash = OwnTrash(top.Get(), own.c_str(), uid);
    if (!trash) {
        error = trash.error();
        if ((error == EACCES || error == EPERM) && !platform::StatusAt(top.Get(), own.c_str())) {
            error = EXDEV;  // a top folder where this user may make no trash folder
        }
        return std::nullopt;
    }
    place.trash = trash.take();
    place.trashPath = (topPath == "/" ? "" : topPath) + "/" + own;
    return place;
}

}  // namespace pairsift
