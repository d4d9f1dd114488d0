#include "Mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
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

namespace {

void AddOverlayLayers(int fd, int depth, std::vector<FileIdentity>& layers) {
    const auto mount = MountOf(fd);
    if (!mount || mount->byDevice || depth > 8) {
        return;
    }
    const auto table = CurrentMounts();
    const auto entry = std::find_if(table->mounts.begin(), table->mounts.end(),
                                    [&](const MountEntry& m) { return m.id == mount->mount; });
    if (entry == table->mounts.end()) {
        return;
    }
    for (const std::string& path : entry->layers) {
        // A relative path was the mounting program's own, which this one cannot
        // follow.
        if (!path.starts_with('/')) {
            continue;
        }
        const UniqueFd layer(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        const auto place = layer ? PlaceOf(layer.Get()) : std::nullopt;
        if (!place) {
            continue;
        }
        layers.push_back(*place);
        if (OnOverlay(layer.Get())) {
            AddOverlayLayers(layer.Get(), depth + 1, layers);
        }
    }
}

}  // namespace

std::vector<FileIdentity> OverlayLayers(int fd) {
    std::vector<FileIdentity> layers;
    AddOverlayLayers(fd, 0, layers);
    return layers;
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

SysResult<UniqueFd> TopOfMount(int folder) {
    UniqueFd at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!at) {
        return LastError();
    }
    auto mount = MountOf(at.Get());
    auto place = PlaceOf(at.Get());
    if (!mount || !place) {
        return LastError();
    }
    for (;;) {
        // O_PATH: the way up needs no right to read the folders on it.
        UniqueFd up(openat(at.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!up) {
            return LastError();
        }
        const auto upMount = MountOf(up.Get());
        const auto upPlace = PlaceOf(up.Get());
        if (!upMount || !upPlace) {
            return LastError();
        }
        // The root folder is its own parent.
        if (!(*upMount == *mount) || *upPlace == *place) {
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
    UniqueFd at(fcntl(folder, F_DUPFD_CLOEXEC, 0));
    for (int depth = 0; at && depth < 100000; ++depth) {
        const auto place = PlaceOf(at.Get());
        if (!place) {
            return std::nullopt;
        }
        if (*place == *topPlace) {
            return below;
        }
        SysResult<UniqueFd> opened = OpenParentFolder(at.Get());
        if (!opened) {
            return std::nullopt;
        }
        UniqueFd up = opened.take();
        const auto upPlace = PlaceOf(up.Get());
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

namespace pairsift::platform {
namespace {

struct Look {
    FileIdentity identity;
    bool mountTop = false;
    std::uint64_t mount = 0;
};

// The identity of path below folder (or of folder itself, for an empty path) and
// whether it is a mount's root: one call where the system says, else told by the
// device of the folder above.
std::optional<Look> LookAt(int folder, const std::string& path) {
    struct statx sx {};
    const int flags = AT_STATX_DONT_SYNC | (path.empty() ? AT_EMPTY_PATH : 0);
    if (statx(folder, path.c_str(), flags, STATX_INO | STATX_MNT_ID, &sx) != 0) {
        return std::nullopt;
    }
    Look look{FileIdentity{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino}};
    if ((sx.stx_mask & STATX_MNT_ID) != 0) {
        look.mount = sx.stx_mnt_id;
    }
    if ((sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        look.mountTop = (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    } else {
        struct stat parent {};
        if (fstatat(folder, (path.empty() ? std::string("..") : path + "/..").c_str(), &parent,
                    0) != 0) {
            return std::nullopt;
        }
        look.mountTop = parent.st_dev != look.identity.device || parent.st_ino == sx.stx_ino;
    }
    return look;
}

// Whether name in the folder at path below folder is a folder (or the root of a
// mount there) of the given identity, never a link.
bool NamesFolder(int folder, const std::string& path, const std::string& name,
                 const FileIdentity& identity) {
    struct stat st {};
    return !name.empty() &&
           fstatat(folder, (path + "/" + name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(st.st_mode) &&
           FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)} == identity;
}

std::vector<std::string> Components(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        if (end > start) {
            parts.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

}  // namespace

SysResult<std::vector<FolderAbove>> FoldersAbove(int folder) {
    const auto first = LookAt(folder, {});
    if (!first) {
        return LastError();
    }
    std::vector<FolderAbove> chain{
        FolderAbove{first->identity, first->mountTop, {}, first->mountTop ? first->mount : 0}};
    // The kernel's names of the folders on the way, asked once, when first needed.
    std::optional<std::vector<std::string>> names;
    // Each folder above is looked at as "..", "../..", ... from the last one held
    // open, which takes no descriptor and no right to read any of them: one call
    // a folder. A way up too long for one path (with a name after it) starts again
    // from where it got to.
    UniqueFd held;
    int from = folder;
    std::string up;
    for (int depth = 0; depth < 100000; ++depth) {
        if (up.size() + 3 + 256 >= kLongestPath) {
            held = UniqueFd(openat(from, up.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!held) {
                return LastError();
            }
            from = held.Get();
            up.clear();
        }
        up.append(up.empty() ? ".." : "/..");
        const auto look = LookAt(from, up);
        if (!look) {
            return LastError();
        }
        if (look->identity == chain.back().identity) {
            return chain;  // the root is its own parent
        }
        if (look->mountTop) {
            FolderAbove& child = chain.back();
            if (!names) {
                names = Components(FolderPathOf(folder));
            }
            const std::size_t level = chain.size();  // counted from the first folder
            if (level <= names->size() &&
                NamesFolder(from, up, (*names)[names->size() - level], child.identity)) {
                child.nameAtTop = (*names)[names->size() - level];
            } else if (const UniqueFd listed(
                           openat(from, up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                       listed) {
                // The kernel's path does not lead here (too long, or outside this
                // process's root): the entry that holds the folder's inode.
                const auto name = NameIn(listed.Get(), child.identity.inode);
                if (name && NamesFolder(from, up, *name, child.identity)) {
                    child.nameAtTop = *name;
                }
            }
        }
        chain.push_back(
            FolderAbove{look->identity, look->mountTop, {}, look->mountTop ? look->mount : 0});
    }
    return SysError{ELOOP};
}

namespace {

// A field of the mount table with the blanks, tabs, newlines and backslashes the
// kernel writes as octal escapes put back.
std::string Unescaped(std::string_view field) {
    const auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The folders an overlay's options name: "lowerdir=A:B" (a "\\" keeps the next
// character, ':' too, in a name), each "lowerdir+=", "datadir+=", "upperdir=".
std::vector<std::string> LayerPaths(std::string_view options) {
    std::vector<std::string> layers;
    std::size_t at = 0;
    while (at <= options.size()) {
        const std::size_t comma = std::min(options.find(',', at), options.size());
        const std::string option = Unescaped(options.substr(at, comma - at));
        at = comma + 1;
        const std::size_t equals = option.find('=');
        const std::string key = option.substr(0, equals);
        if (equals == std::string::npos ||
            (key != "lowerdir" && key != "lowerdir+" && key != "datadir+" && key != "upperdir")) {
            continue;
        }
        const bool many = key == "lowerdir";
        std::string layer;
        for (std::size_t i = equals + 1; i < option.size(); ++i) {
            if (option[i] == '\\' && i + 1 < option.size()) {
                layer += option[++i];
            } else if (many && option[i] == ':') {
                layers.push_back(std::move(layer));
                layer.clear();
            } else {
                layer += option[i];
            }
        }
        layers.push_back(std::move(layer));
    }
    return layers;
}

std::vector<MountEntry> ReadMounts(int fd) {
    std::vector<MountEntry> mounts;
    if (lseek(fd, 0, SEEK_SET) != 0) {
        return mounts;
    }
    std::string text;
    char chunk[16384];
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    // "ID PARENT MAJOR:MINOR ROOT POINT ...", one mount a line.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::vector<std::string_view> fields;
        const std::string_view line(text.data() + start, end - start);
        for (std::size_t at = 0; at < line.size() && fields.size() < 5;) {
            const std::size_t blank = std::min(line.find(' ', at), line.size());
            fields.push_back(line.substr(at, blank - at));
            at = blank + 1;
        }
        start = end + 1;
        unsigned major = 0;
        unsigned minor = 0;
        MountEntry entry;
        if (fields.size() < 5 ||
            std::sscanf(std::string(fields[2]).c_str(), "%u:%u", &major, &minor) != 2) {
            continue;
        }
        entry.id = std::strtoull(std::string(fields[0]).c_str(), nullptr, 10);
        entry.device = makedev(major, minor);
        entry.root = Unescaped(fields[3]);
        entry.point = Unescaped(fields[4]);
        // "... - TYPE SOURCE OPTIONS" after the optional fields.
        const std::size_t dash = line.find(" - ");
        if (dash != std::string_view::npos && line.substr(dash + 3).starts_with("overlay ")) {
            const std::string_view rest = line.substr(dash + 3 + 8);
            const std::size_t blank = rest.find(' ');
            if (blank != std::string_view::npos) {
                entry.layers = LayerPaths(rest.substr(blank + 1));
            }
        }
        mounts.push_back(std::move(entry));
    }
    return mounts;
}

}  // namespace

std::shared_ptr<const MountTable> CurrentMounts() {
    static std::mutex lock;
    // Held for the process's life: a poll of it tells whether the table changed.
    static UniqueFd table;
    static std::shared_ptr<const MountTable> last;
    const std::lock_guard held(lock);
    if (!table) {
        table = UniqueFd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
        if (!table) {
            return std::make_shared<const MountTable>();  // tried again next time
        }
        last.reset();
    }
    pollfd changed{table.Get(), POLLPRI, 0};
    if (!last || poll(&changed, 1, 0) != 0) {
        auto read = std::make_shared<MountTable>();
        read->version = (last ? last->version : 0) + 1;
        read->mounts = ReadMounts(table.Get());
        last = std::move(read);
    }
    return last;
}

std::optional<FileIdentity> IdentityOfMountTop(const MountEntry& mount) {
    struct statx sx {};
    if (statx(AT_FDCWD, mount.point.c_str(), AT_STATX_DONT_SYNC | AT_NO_AUTOMOUNT,
              STATX_INO | STATX_MNT_ID, &sx) != 0 ||
        (sx.stx_mask & STATX_MNT_ID) == 0 || sx.stx_mnt_id != mount.id) {
        return std::nullopt;
    }
    return FileIdentity{makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
}

}  // namespace pairsift::platform
