/*
 * Thin wrappers over POSIX and Linux calls that turn their return codes into SysResult values.
 * They cover renames relative to open folders, making folders and exclusive files, full writes
 * followed by fsync, stdio writes, opening a parent folder, the coarse clock, the user id, and the
 * environment and home folder. No function keeps state or depends on another's call order.
 */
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

SysResult<void> RenameNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    // RENAME_NOREPLACE makes the existence check and the rename one atomic step, failing with
    // EEXIST when to exists.
    return SysResult<void>::FromCall(renameat2(fromFolder, from, toFolder, to, RENAME_NOREPLACE));
}

SysResult<void> RenameOver(int fromFolder, const char* from, int toFolder, const char* to) {
    return SysResult<void>::FromCall(renameat(fromFolder, from, toFolder, to));
}

std::size_t NameMax(int folder) {
    const long most = fpathconf(folder, _PC_NAME_MAX);
    // fpathconf gives -1 for no limit or an error; that and 0 both fall back to 255.
    return most > 0 ? static_cast<std::size_t>(most) : 255;
}

SysResult<void> MakeFolderAt(int folder, const char* name, mode_t mode) {
    return SysResult<void>::FromCall(mkdirat(folder, name, mode));
}

SysResult<UniqueFd> CreateExclusiveAt(int folder, const char* name, mode_t mode) {
    // O_EXCL with O_CREAT fails on any existing name, a link included, so no existing file is ever
    // opened.
    return Opened(openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
}

SysResult<void> WriteAllAndSync(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A short write only drops what was written and loops. EINTR retries, and any other error
        // returns before fsync, leaving a partial write unsynced.
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return SysResult<void>::FromCall(fsync(fd));
}

SysResult<void> WriteToStream(std::FILE* to, std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), to) != bytes.size() || std::ferror(to)) {
        // A stream whose error flag stands from before gives no errno now.
        return SysError{errno != 0 ? errno : EIO};
    }
    return {};
}

SysResult<UniqueFd> OpenParentFolder(int folder) {
    return Opened(openat(folder, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
    // An empty or relative HOME falls through to the password database.
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    passwd entry{};
    passwd* found = nullptr;
    // An entry larger than this buffer makes getpwuid_r fail with ERANGE, and the result is then
    // empty.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

}  // namespace pairsift::platform
