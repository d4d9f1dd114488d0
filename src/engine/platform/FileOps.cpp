#include "FileOps.h"

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace pairsift::platform {

int RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    return renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
}

std::size_t NameMax(int folder) {
    const long most = fpathconf(folder, _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : 255;
}

int MakeFolderAt(int folder, const char* name, mode_t mode) {
    return mkdirat(folder, name, mode) == 0 ? 0 : errno;
}

UniqueFd CreateExclusiveAt(int folder, const char* name, mode_t mode, int& error) {
    UniqueFd fd(openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    error = fd ? 0 : errno;
    return fd;
}

int WriteAllAndSync(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return fsync(fd) == 0 ? 0 : errno;
}

UniqueFd OpenParentFolder(int folder, int& error) {
    UniqueFd fd(openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    error = fd ? 0 : errno;
    return fd;
}

std::int64_t FileClockNs() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

uid_t UserId() {
    return getuid();
}

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::string UserHome() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace pairsift::platform
