#include "Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pairsift::platform {
namespace {

FileStatus StatusFromStat(const struct stat& st) {
    FileStatus status;
    status.identity =
        FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    status.size = static_cast<std::uint64_t>(st.st_size);
    status.regular = S_ISREG(st.st_mode);
    status.directory = S_ISDIR(st.st_mode);
    status.modifiedNs =
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    status.changedNs =
        static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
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

UniqueFd OpenFolder(const std::string& path, int& error) {
    UniqueFd fd(open(path.c_str(), kFolderFlags));
    error = fd ? 0 : errno;
    return fd;
}

UniqueFd OpenSubfolder(int parent, const char* name, bool followLinks, int& error) {
    UniqueFd fd(openat(parent, name, kFolderFlags | (followLinks ? 0 : O_NOFOLLOW)));
    error = fd ? 0 : errno;
    return fd;
}

int ReadDirectory(int folder, bool followLinks, std::vector<DirectoryEntry>& entries) {
    // The stream takes a copy, so the folder's own descriptor stays open for the
    // subfolders opened relative to it.
    const int copy = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
        return errno;
    }
    DIR* raw = fdopendir(copy);
    if (raw == nullptr) {
        const int error = errno;
        close(copy);
        return error;
    }
    DirHandle dir(raw);
    const int statFlags = followLinks ? 0 : AT_SYMLINK_NOFOLLOW;
    for (;;) {
        errno = 0;
        const dirent* ent = readdir(dir.get());
        if (ent == nullptr) {
            return errno;  // the end (0), or an error: keep what was read
        }
        const char* name = ent->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        DirectoryEntry entry;
        entry.name = name;
        // The entry type saves a stat for folders and for links that are not followed.
        if (ent->d_type == DT_DIR) {
            entry.kind = EntryKind::Directory;
        } else if (ent->d_type == DT_LNK && !followLinks) {
            entry.kind = EntryKind::Other;
        } else {
            struct stat st {};
            // An entry that cannot be stat'ed (a dangling link, a race) is neither
            // file nor folder.
            if (fstatat(folder, name, &st, statFlags) == 0) {
                entry.kind = KindFromMode(st.st_mode);
                if (entry.kind == EntryKind::RegularFile) {
                    const FileStatus status = StatusFromStat(st);
                    entry.size = status.size;
                    entry.identity = status.identity;
                }
            }
        }
        entries.push_back(std::move(entry));
    }
}

std::optional<FileStatus> StatusOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return StatusFromStat(st);
}

std::optional<FileStatus> StatusAt(int folder, const char* name, int& error) {
    struct stat st {};
    if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        error = errno;
        return std::nullopt;
    }
    error = 0;
    return StatusFromStat(st);
}

int UnlinkAt(int folder, const char* name) {
    return unlinkat(folder, name, 0) == 0 ? 0 : errno;
}

UniqueFd OpenParentBelowRoot(const std::string& path, std::size_t rootLength,
                             std::string_view& name, int& error) {
    if (rootLength == 0 || rootLength >= path.size()) {
        error = EINVAL;
        return {};
    }
    UniqueFd folder = OpenFolder(path.substr(0, rootLength), error);
    if (!folder) {
        return {};
    }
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
            error = EINVAL;
            return {};
        }
        if (slash == std::string::npos) {
            name = part;
            return folder;
        }
        component.assign(part);
        folder = OpenSubfolder(folder.Get(), component.c_str(), false, error);
        if (!folder) {
            return {};
        }
        start = slash + 1;
        if (start == path.size()) {
            error = EINVAL;  // a path ending in "/" names no file
            return {};
        }
    }
}

bool IsExistingDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
