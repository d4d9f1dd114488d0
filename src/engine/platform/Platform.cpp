#include "Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace pairsift::platform {
namespace {

// Nanoseconds since 1970, held at the ends of the range for a stamp beyond year
// 2262 or before 1677 rather than wrapping.
std::int64_t StampNs(const timespec& t) {
    std::int64_t ns = 0;
    if (__builtin_mul_overflow(static_cast<std::int64_t>(t.tv_sec), 1'000'000'000, &ns) ||
        __builtin_add_overflow(ns, static_cast<std::int64_t>(t.tv_nsec), &ns)) {
        return t.tv_sec < 0 ? std::numeric_limits<std::int64_t>::min()
                            : std::numeric_limits<std::int64_t>::max();
    }
    return ns;
}

FileStatus StatusFromStat(const struct stat& st) {
    FileStatus status;
    status.identity =
        FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.link = S_ISLNK(st.st_mode);
    status.sticky = (st.st_mode & S_ISVTX) != 0;
    status.owner = st.st_uid;
    status.group = st.st_gid;
    status.mode = st.st_mode & 07777;
    status.links = static_cast<std::uint64_t>(st.st_nlink);
    status.modifiedNs = StampNs(st.st_mtim);
    status.changedNs = StampNs(st.st_ctim);
    return status;
}

EntryKind KindFromMode(mode_t mode) {
    if (S_ISREG(mode)) {
        return EntryKind::RegularFile;
    }
    if (S_ISDIR(mode)) {
        return EntryKind::Directory;
    }
    return EntryKind::Other;
}

class DirHandle {
  public:
    explicit DirHandle(DIR* dir) : dir_(dir) {}
    DirHandle(const DirHandle&) = delete;
    DirHandle& operator=(const DirHandle&) = delete;
    ~DirHandle() {
        if (dir_ != nullptr) {
            closedir(dir_);
        }
    }
    DIR* get() const { return dir_; }

  private:
    DIR* dir_;
};

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

SysResult<UniqueFd> OpenFolder(const std::string& path) {
    return Opened(open(path.c_str(), kFolderFlags));
}

SysResult<UniqueFd> OpenSubfolder(int parent, const char* name, bool followLinks) {
    return Opened(openat(parent, name, kFolderFlags | (followLinks ? 0 : O_NOFOLLOW)));
}

SysResult<void> ReadDirectory(int folder, bool followLinks, std::vector<DirectoryEntry>& entries,
                              const std::stop_token& stop) {
    // Read straight from the folder's own descriptor, which stays open for the
    // subfolders opened relative to it: a directory stream would cost a copy of
    // the descriptor and three more system calls for every folder.
    alignas(dirent64) char buffer[32768];
    for (;;) {
        // On a slow share each read of the listing is a request of its own.
        if (stop.stop_requested()) {
            return SysError{ECANCELED};
        }
        const ssize_t got = getdents64(folder, buffer, sizeof buffer);
        if (got <= 0) {
            // The end (a folder removed meanwhile has ended too), or an error:
            // keep what was read.
            if (got == 0 || errno == ENOENT) {
                return {};
            }
            return LastError();
        }
        // An entry of an eight-byte name takes 32 bytes: room for this read at once,
        // still growing as a vector grows in a folder of many reads.
        const std::size_t room = entries.size() + static_cast<std::size_t>(got) / 32;
        if (room > entries.capacity()) {
            entries.reserve(std::max(room, entries.capacity() * 2));
        }
        for (ssize_t at = 0; at < got;) {
            const auto* ent = reinterpret_cast<const dirent64*>(buffer + at);
            at += ent->d_reclen;
            const char* name = ent->d_name;
            if (ent->d_ino == 0 ||  // an entry removed, as some file systems leave them
                (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))) {
                continue;
            }
            DirectoryEntry& entry = entries.emplace_back();
            entry.name = name;
            // The entry type saves a stat for folders, for links that are not
            // followed and for what is never a file (FIFOs, sockets, devices).
            const unsigned char type = ent->d_type;
            if (type == DT_DIR) {
                entry.kind = EntryKind::Directory;
            } else if ((type == DT_LNK && !followLinks) || type == DT_FIFO || type == DT_SOCK ||
                       type == DT_CHR || type == DT_BLK) {
                entry.kind = EntryKind::Other;
            } else {
                entry.unseen = true;
                entry.kind = type == DT_REG ? EntryKind::RegularFile : EntryKind::Other;
                entry.link = followLinks && type == DT_LNK;
            }
        }
    }
}

void LookAtEntry(int folder, bool followLinks, DirectoryEntry& entry) {
    entry.unseen = false;
    const char* name = entry.name.c_str();
    struct stat st {};
    int statted = 0;
    if (followLinks && !entry.link && entry.kind == EntryKind::Other) {
        // Of unknown type: whether it is a link is told only by a look that does
        // not follow it.
        statted = fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW);
        entry.link = statted == 0 && S_ISLNK(st.st_mode);
        if (entry.link) {
            statted = fstatat(folder, name, &st, 0);
        }
    } else {
        statted = fstatat(folder, name, &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
    }
    if (statted != 0) {
        // Neither file nor folder for the walk, but the caller learns why and
        // what the folder's listing said it was.
        entry.error = errno;
        return;
    }
    entry.kind = KindFromMode(st.st_mode);
    if (entry.kind == EntryKind::RegularFile) {
        const FileStatus status = StatusFromStat(st);
        entry.size = status.size;
        entry.identity = status.identity;
    }
}

SysResult<FileStatus> StatusOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return LastError();
    }
    return StatusFromStat(st);
}

SysResult<FileStatus> StatusAt(int folder, const char* name) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return LastError();
    }
    return StatusFromStat(st);
}

SysResult<UniqueFd> OpenHandleAt(int folder, const char* name) {
    return Opened(openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

SysResult<void> UnlinkAt(int folder, const char* name) {
    return SysResult<void>::FromCall(unlinkat(folder, name, 0));
}

SysResult<UniqueFd> OpenParentBelowRoot(const std::string& path, std::size_t rootLength,
                                        std::string_view& name, bool followLinks, int root) {
    if (rootLength == 0 || rootLength >= path.size()) {
        return SysError{EINVAL};
    }
    SysResult<UniqueFd> opened =
        root >= 0 ? OpenSubfolder(root, ".", true) : OpenFolder(path.substr(0, rootLength));
    if (!opened) {
        return opened;
    }
    UniqueFd folder = opened.take();
    std::size_t start = rootLength;
    std::string component;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == start) {
            ++start;  // "//" is one separator
            continue;
        }
        const std::string_view part = std::string_view(path).substr(
            start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "." || part == "..") {
            return SysError{EINVAL};
        }
        if (slash == std::string::npos) {
            name = part;
            return folder;
        }
        component.assign(part);
        SysResult<UniqueFd> next = OpenSubfolder(folder.Get(), component.c_str(), followLinks);
        if (!next) {
            return next;
        }
        folder = next.take();
        start = slash + 1;
        if (start == path.size()) {
            return SysError{EINVAL};  // a path ending in "/" names no file
        }
    }
}

bool IsMountRoot(int folder) {
    struct statx sx {};
    if (statx(folder, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_INO, &sx) == 0 &&
        (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0) {
        return (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    }
    struct stat self {};
    struct stat parent {};
    if (fstat(folder, &self) != 0 || fstatat(folder, "..", &parent, 0) != 0) {
        return false;
    }
    // "/" is its own parent.
    return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

std::size_t FreeDescriptors(std::size_t cap) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    const std::size_t most =
        limit.rlim_cur == RLIM_INFINITY ? cap : std::min<std::size_t>(limit.rlim_cur, cap);
    // Counted from the process's own list; the stream that reads it is one of them.
    std::size_t open = 0;
    if (DIR* raw = opendir("/proc/self/fd"); raw != nullptr) {
        const DirHandle dir(raw);
        while (const dirent* ent = readdir(dir.get())) {
            open += ent->d_name[0] != '.' ? 1 : 0;
        }
        open -= open > 0 ? 1 : 0;
    } else {
        open = 16;  // no /proc: a guess at what a program holds
    }
    return most > open ? most - open : 0;
}

SysResult<std::string> CurrentFolder() {
    std::string folder(256, '\0');
    for (;;) {
        if (getcwd(folder.data(), folder.size()) != nullptr) {
            folder.resize(std::strlen(folder.c_str()));
            return folder;
        }
        if (errno != ERANGE) {
            return LastError();
        }
        folder.resize(folder.size() * 2);
    }
}

bool IsExistingDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsTerminal(int fd) {
    return isatty(fd) == 1;
}

int TerminalColumns(int fd) {
    struct winsize size {};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void KeepAllocatorPoolsFew() {
    if (std::getenv("MALLOC_ARENA_MAX") != nullptr) {
        return;
    }
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    static_cast<void>(mallopt(M_ARENA_MAX, static_cast<int>(std::clamp(cores, 2L, 64L))));
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return StatusFromStat(st).identity;
}

std::string ErrorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns the text, which may not be in buffer.
    return strerror_r(error, buffer, sizeof buffer);
}

}  // namespace pairsift::platform
