#include "Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

DeleteResult DeleteFile(const std::string& path) {
    if (unlink(path.c_str()) == 0) {
        return DeleteResult::Deleted;
    }
    return errno == ENOENT ? DeleteResult::AlreadyGone : DeleteResult::Failed;
}

}  // namespace pairsift::platform
