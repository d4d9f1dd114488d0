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

std::optional<ReadOnlyFile> ReadOnlyFile::Open(const std::string& path) {
    UniqueFd fd(open(path.c_str(), kReadFlags));
    if (!fd) {
        return std::nullopt;
    }
    return ReadOnlyFile(std::move(fd));
}

std::optional<ReadOnlyFile> ReadOnlyFile::OpenAt(int folder, const char* name, int& error,
                                                 bool followLinks) {
    UniqueFd fd(openat(folder, name, kReadFlags | (followLinks ? 0 : O_NOFOLLOW)));
    if (!fd) {
        error = errno;
        return std::nullopt;
    }
    error = 0;
    return ReadOnlyFile(std::move(fd));
}

namespace {

long OpenAt2(int folder, const char* path, std::uint64_t flags) {
    open_how how{};
    how.flags = flags;
    how.resolve = RESOLVE_NO_SYMLINKS;
    return syscall(SYS_openat2, folder, path, &how, sizeof how);
}

// Whether the call works here, tried once on a folder the caller holds: a kernel
// or sandbox without it fails every file in its own way (ENOSYS, EPERM, EACCES).
bool OpenAt2Works(int folder) {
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

std::optional<ReadOnlyFile> ReadOnlyFile::OpenBeneath(int folder, const char* path, int& error) {
    if (!OpenAt2Works(folder)) {
        error = ENOSYS;
        return std::nullopt;
    }
    // O_LARGEFILE, which open() adds by itself, is not added to this call on a
    // 32-bit system.
    const long fd = OpenAt2(folder, path, static_cast<std::uint64_t>(kReadFlags | O_LARGEFILE));
    if (fd < 0) {
        error = errno;
        return std::nullopt;
    }
    error = 0;
    return ReadOnlyFile(UniqueFd(static_cast<int>(fd)));
}

std::ptrdiff_t ReadOnlyFile::ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const {
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(fd_.Get(), out + done, size - done, static_cast<off_t>(offset + done));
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

std::ptrdiff_t ReadOnlyFile::ReadOnce(void* buffer, std::size_t size, std::uint64_t offset) const {
    for (;;) {
        const ssize_t got = pread(fd_.Get(), buffer, size, static_cast<off_t>(offset));
        if (got >= 0 || errno != EINTR) {
            return got;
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
