#include "Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pairsift::platform {
namespace {

FileIdentity IdentityFromStat(const struct stat& st) {
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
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

}  // namespace

bool ReadDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries,
                   FileIdentity& folderIdentity) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    DIR* raw = fdopendir(fd);
    if (raw == nullptr) {
        close(fd);
        return false;
    }
    DirHandle dir(raw);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return false;
    }
    folderIdentity = IdentityFromStat(st);

    for (;;) {
        errno = 0;
        const dirent* ent = readdir(dir.get());
        if (ent == nullptr) {
            break;  // the end, or an error: keep what was read
        }
        const char* name = ent->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        DirectoryEntry entry;
        entry.name = name;
        // Links are followed, as the walk follows every entry; an entry that
        // cannot be stat'ed (a dangling link, a race) is neither file nor folder.
        if (fstatat(fd, name, &st, 0) == 0) {
            entry.kind = KindFromMode(st.st_mode);
            entry.size = static_cast<std::uint64_t>(st.st_size);
            entry.identity = IdentityFromStat(st);
        }
        entries.push_back(std::move(entry));
    }
    return true;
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
    return IdentityFromStat(st);
}

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    // O_NONBLOCK keeps both the open and the reads from waiting on a FIFO or a
    // terminal; a folder opens but fails its first read. Either way no regular
    // file is affected, and no extra fstat is spent on every file.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        return std::nullopt;
    }
    return ReadOnlyFile(fd);
}

ReadOnlyFile::ReadOnlyFile(ReadOnlyFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

ReadOnlyFile& ReadOnlyFile::operator=(ReadOnlyFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

ReadOnlyFile::~ReadOnlyFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

std::ptrdiff_t ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::ptrdiff_t>(done);
}

DeleteResult DeleteFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) {
        return DeleteResult::Deleted;
    }
    return errno == ENOENT ? DeleteResult::AlreadyGone : DeleteResult::Failed;
}

}  // namespace pairsift::platform
