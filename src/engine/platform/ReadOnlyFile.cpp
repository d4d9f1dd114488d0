/*
 * Opens files for reading in three ways: by path, by name inside a folder descriptor, or by
 * relative path through openat2 with every link refused. Each new descriptor goes to a UniqueFd
 * owned by the returned ReadOnlyFile, and a failed open returns the error without making an
 * object. Reads use pread at an explicit offset, so no shared file position moves. ReadAt repeats
 * calls until the request is filled or the file ends, while ReadOnce makes a single call. The two
 * advice calls are hints whose failures are ignored.
 */
#include "ReadOnlyFile.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include <cerrno>
#include <utility>

namespace pairsift::platform {
namespace {

constexpr int kReadFlags = ReadOnlyFile::kFlags;

}  // namespace

SysResult<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    const int fd = open(path.c_str(), kReadFlags);
    if (fd < 0) {
        return LastError();
    }
    return ReadOnlyFile(UniqueFd(fd));
}

SysResult<ReadOnlyFile> ReadOnlyFile::OpenAt(int folder, const char* name, bool followLinks) {
    // O_NOFOLLOW refuses only a link as the last component of name; links earlier in name are
    // still followed.
    const int fd = openat(folder, name, kReadFlags | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        return LastError();
    }
    return ReadOnlyFile(UniqueFd(fd));
}

namespace {

// RESOLVE_NO_SYMLINKS makes the kernel fail with ELOOP on a link anywhere along path, not only at
// its end. The result is a descriptor, or -1 with errno set.
long OpenAt2(int folder, const char* path, std::uint64_t flags) {
    open_how how{};
    how.flags = flags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return syscall(SYS_openat2, folder, path, &how, sizeof how);
}

// Whether the call works here, tried once on a folder the caller holds: a kernel
// or sandbox without it fails every file in its own way (ENOSYS, EPERM, EACCES).
bool OpenAt2Works(int folder) {
    // Initialised once per process, thread-safely, with the first caller's folder; every later
    // call returns that answer whatever folder it passes.
    static const bool works = [folder] {
        const long fd = OpenAt2(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        close(static_cast<int>(fd));
        return true;
    }();
    return works;
}

}  // namespace

SysResult<ReadOnlyFile> ReadOnlyFile::OpenBeneath(int folder, const char* path) {
    if (!OpenAt2Works(folder)) {
        return SysError{ENOSYS};
    }
    // O_LARGEFILE, which open() adds by itself, is not added to this call on a
    // 32-bit system.
    const long fd = OpenAt2(folder, path, static_cast<std::uint64_t>(kReadFlags | O_LARGEFILE));
    if (fd < 0) {
        return LastError();
    }
    return ReadOnlyFile(UniqueFd(static_cast<int>(fd)));
}

SysResult<std::size_t> ReadOnlyFile::ReadAt(void* buffer, std::size_t size,
                                            std::uint64_t offset) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        // Example: size 4096 and a first pread of 1000 bytes make the next call ask for 3096 bytes
        // at offset + 1000. A return of 0 ends the loop early with the short count, and an error
        // other than EINTR drops what was already read.
        const ssize_t got =
            pread(fd_.Get(), out + done, size - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    return done;
}

SysResult<std::size_t> ReadOnlyFile::ReadOnce(void* buffer, std::size_t size,
                                              std::uint64_t offset) const {
    for (;;) {
        const ssize_t got = pread(fd_.Get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            return LastError();
        }
    }
}

void ReadOnlyFile::AdviseSequential() const {
    (void)posix_fadvise(fd_.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

void ReadOnlyFile::AdviseWillNeed(std::uint64_t offset, std::uint64_t length) const {
    (void)posix_fadvise(fd_.Get(), static_cast<off_t>(offset), static_cast<off_t>(length),
                        POSIX_FADV_WILLNEED);
}

}  // namespace pairsift::platform
