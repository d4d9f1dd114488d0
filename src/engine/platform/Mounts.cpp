#include "Mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "FileOps.h"
#include "Platform.h"

namespace pairsift::platform {
namespace {

std::optional<MountPlace> MountAt(int dirfd, const char* path, int flags) {
    struct statx sx {};
    if (statx(dirfd, path, flags, STATX_INO | STATX_MNT_ID, &sx) != 0) {
        return std::nullopt;
    }
    if ((sx.stx_mask & STATX_MNT_ID) != 0) {
        return MountPlace{sx.stx_mnt_id, false};
    }
    return MountPlace{makedev(sx.stx_dev_major, sx.stx_dev_minor), true};
}

// Where a folder is: its identity, from the platform's own status.
std::optional<FileIdentity> PlaceOf(int fd) {
    const auto status = StatusOf(fd);
    return status ? std::optional<FileIdentity>(status->identity) : std::nullopt;
}

// The file system's type, or 0 when the system does not say.
std::uint64_t FileSystemType(int fd) {
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 ? static_cast<std::uint64_t>(fs.f_type) : 0;
}

}  // namespace

bool OnOverlay(int fd) {
    return FileSystemType(fd) == OVERLAYFS_SUPER_MAGIC;
}

bool RemovalLowersLinkCount(int fd) {
    switch (FileSystemType(fd)) {
        case 0:
        case OVERLAYFS_SUPER_MAGIC:
        case NFS_SUPER_MAGIC:
        case SMB_SUPER_MAGIC:
        case CIFS_SUPER_MAGIC:
        case SMB2_SUPER_MAGIC:
        case FUSE_SUPER_MAGIC:
        case V9FS_MAGIC:
        case CEPH_SUPER_MAGIC:
        case AFS_SUPER_MAGIC:
        case AFS_FS_MAGIC:
            return false;
        default:
            return true;
    }
}

std::optional<MountPlace> MountOf(int fd) {
    return MountAt(fd, "", AT_EMPTY_PATH);
}

std::optional<MountPlace> MountOfPath(const std::string& path) {
    std::string at = path;
    for (;;) {
        if (const auto mount = MountAt(AT_FDCWD, at.empty() ? "." : at.c_str(), 0)) {
            return mount;
        }
        if (errno != ENOENT || at.empty()) {
            return std::nullopt;
        }
        const std::size_t slash = at.find_last_of('/');
        if (slash == std::string::npos) {
            return MountAt(AT_FDCWD, ".", 0);
        }
        if (slash == 0) {
            return MountAt(AT_FDCWD, "/", 0);
        }
        at.resize(slash);
    }
}

UniqueFd TopOfMount(int folder, int& error) {
    UniqueFd at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!at) {
        error = errno;
        return at;
    }
    auto mount = MountOf(at.Get());
    auto place = PlaceOf(at.Get());
    if (!mount || !place) {
        error = errno;
        return {};
    }
    for (;;) {
        UniqueFd up = OpenParentFolder(at.Get(), error);
        if (!up) {
            return {};
        }
        const auto upMount = MountOf(up.Get());
        const auto upPlace = PlaceOf(up.Get());
        if (!upMount || !upPlace) {
            error = errno;
            return {};
        }
        // The root folder is its own parent.
        if (!(*upMount == *mount) || *upPlace == *place) {
            error = 0;
            return at;
        }
        at = std::move(up);
        place = upPlace;
    }
}

std::string FolderPathOf(int folder) {
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    std::vector<char> buffer(4096);
    const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size() || buffer[0] != '/') {
        return {};
    }
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

namespace {

// The name under which parent holds the folder with the given inode.
std::optional<std::string> NameIn(int parent, std::uint64_t inode) {
    const int copy = fcntl(parent, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return std::nullopt;
    }
    DIR* dir = fdopendir(copy);
    if (dir == nullptr) {
        close(copy);
        return std::nullopt;
    }
    std::optional<std::string> name;
    while (const dirent* ent = readdir(dir)) {
        const std::string_view n = ent->d_name;
        if (n != "." && n != ".." && ent->d_ino == inode) {
            name = std::string(n);
            break;
        }
    }
    closedir(dir);
    return name;
}

}  // namespace

std::optional<std::string> PathBelow(int top, int folder) {
    const auto topPlace = PlaceOf(top);
    if (!topPlace) {
        return std::nullopt;
    }
    // The kernel's own names first: one call while the path is short enough.
    const std::string topPath = FolderPathOf(top);
    const std::string folderPath = FolderPathOf(folder);
    if (!topPath.empty() && !folderPath.empty()) {
        if (folderPath == topPath) {
            return std::string();
        }
        const std::string prefix = topPath == "/" ? topPath : topPath + "/";
        if (folderPath.starts_with(prefix)) {
            return folderPath.substr(prefix.size());
        }
        return std::nullopt;
    }
    // Else climb, naming each folder by its inode in its parent.
    std::string below;
    int error = 0;
    UniqueFd at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; at && depth < 100000; ++depth) {
        const auto place = PlaceOf(at.Get());
        if (!place) {
            return std::nullopt;
        }
        if (*place == *topPlace) {
            return below;
        }
        UniqueFd up = OpenParentFolder(at.Get(), error);
        const auto upPlace = up ? PlaceOf(up.Get()) : std::nullopt;
        if (!upPlace || *upPlace == *place) {
            return std::nullopt;  // the root, and top was not met
        }
        const auto name = NameIn(up.Get(), place->inode);
        if (!name) {
            return std::nullopt;
        }
        below = below.empty() ? *name : *name + "/" + below;
        at = std::move(up);
    }
    return std::nullopt;
}

}  // namespace pairsift::platform
