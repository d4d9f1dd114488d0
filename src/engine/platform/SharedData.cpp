/*
 * Wraps Linux file calls used to share and compare file data. These are a FIDEDUPERANGE request
 * for one range against one destination, a FIEMAP walk over a file's extents, a byte string built
 * from two access-related extended attributes, and a link of an already open file into a folder.
 * Each returns a SysResult carrying the errno of a failed call.
 */
#include "SharedData.h"

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

namespace pairsift::platform {

SysResult<DedupeStep> DedupeRange(int source, int target, std::uint64_t offset,
                                  std::uint64_t length) {
    // One destination: the header, then its single info right after it, as the
    // kernel reads them.
    alignas(file_dedupe_range) unsigned char
        buffer[sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info)] = {};
    auto* range = reinterpret_cast<file_dedupe_range*>(buffer);
    auto* info = reinterpret_cast<file_dedupe_range_info*>(buffer + sizeof(file_dedupe_range));
    // The same offset is used in both files, so only ranges at equal positions are compared.
    range->src_offset = offset;
    range->src_length = length;
    range->dest_count = 1;
    info->dest_fd = target;
    info->dest_offset = offset;
    int result = 0;
    do {
        result = ioctl(source, FIDEDUPERANGE, range);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        return LastError();
    }
    // A negative status is the destination's own error. FILE_DEDUPE_RANGE_DIFFERS is not an error
    // but becomes a flag in the result, beside the count of bytes shared.
    if (info->status < 0) {
        return SysError{-info->status};
    }
    return DedupeStep{info->bytes_deduped, info->status == FILE_DEDUPE_RANGE_DIFFERS};
}

bool SharingUnsupported(int error) {
    return error == EOPNOTSUPP || error == EINVAL || error == EXDEV || error == ENOTTY;
}

SysResult<std::vector<FileExtent>> FileExtents(int fd) {
    constexpr std::uint32_t kBatch = 256;
    const std::size_t bytes = sizeof(fiemap) + kBatch * sizeof(fiemap_extent);
    // Allocated as uint64_t words so the fiemap header is aligned. The extra word covers the size
    // being rounded down, and the extents sit right after the header.
    const auto buffer = std::make_unique<std::uint64_t[]>(bytes / sizeof(std::uint64_t) + 1);
    auto* map = reinterpret_cast<fiemap*>(buffer.get());
    const auto* found = reinterpret_cast<const fiemap_extent*>(
        buffer.get() + sizeof(fiemap) / sizeof(std::uint64_t));
    std::vector<FileExtent> extents;
    std::uint64_t from = 0;
    for (;;) {
        std::memset(map, 0, sizeof(fiemap));
        map->fm_start = from;
        map->fm_length = FIEMAP_MAX_OFFSET - from;
        // FIEMAP_FLAG_SYNC writes out the file's dirty data first, so data still pending is mapped
        // where it lands.
        map->fm_flags = FIEMAP_FLAG_SYNC;
        map->fm_extent_count = kBatch;
        if (ioctl(fd, FS_IOC_FIEMAP, map) < 0) {
            return LastError();
        }
        if (map->fm_mapped_extents == 0) {
            return extents;
        }
        // These are the flags under which fe_physical is not a plain, aligned block address
        // belonging to the extent alone.
        constexpr std::uint32_t kUnknown = FIEMAP_EXTENT_UNKNOWN | FIEMAP_EXTENT_DELALLOC |
                                           FIEMAP_EXTENT_DATA_INLINE | FIEMAP_EXTENT_DATA_TAIL |
                                           FIEMAP_EXTENT_NOT_ALIGNED;
        bool last = false;
        const std::uint64_t asked = from;
        for (std::uint32_t i = 0; i < map->fm_mapped_extents; ++i) {
            const fiemap_extent& e = found[i];
            extents.push_back(FileExtent{
                e.fe_logical, e.fe_physical, e.fe_length, (e.fe_flags & FIEMAP_EXTENT_SHARED) != 0,
                (e.fe_flags & kUnknown) != 0, (e.fe_flags & FIEMAP_EXTENT_DATA_INLINE) != 0,
                (e.fe_flags & FIEMAP_EXTENT_ENCODED) != 0});
            last = (e.fe_flags & FIEMAP_EXTENT_LAST) != 0;
            // The next request starts just past the last extent seen. Example: a batch whose last
            // extent covers 1 MiB from 0 asks next from 1048576.
            from = e.fe_logical + e.fe_length;
        }
        // An answer that does not move on would be asked for again forever.
        if (last || map->fm_mapped_extents < kBatch || from <= asked) {
            return extents;
        }
    }
}

SysResult<std::string> AccessAttributes(int fd) {
    std::string all;
    for (const char* name : {"system.posix_acl_access", "security.capability"}) {
        std::string value;
        for (;;) {
            const ssize_t size = fgetxattr(fd, name, nullptr, 0);
            // An absent attribute, or a file system without them, records an empty value rather
            // than failing.
            if (size < 0 && (errno == ENODATA || errno == EOPNOTSUPP)) {
                break;
            }
            if (size < 0) {
                return LastError();
            }
            value.resize(static_cast<std::size_t>(size));
            const ssize_t got = fgetxattr(fd, name, value.data(), value.size());
            if (got >= 0) {
                value.resize(static_cast<std::size_t>(got));
                break;
            }
            if (errno == ENODATA) {
                value.clear();
                break;
            }
            if (errno != ERANGE) {  // grown meanwhile: asked again
                return LastError();
            }
        }
        // Each attribute becomes name, NUL, decimal length, NUL, value. The length keeps values
        // containing NULs, or of different sizes, from running together, and an absent one gives
        // its name followed by 0.
        all.append(name).append(1, '\0').append(std::to_string(value.size())).append(1, '\0');
        all += value;
    }
    return all;
}

SysResult<void> LinkOpenFile(int file, int folder, const char* name) {
    if (linkat(file, "", folder, name, AT_EMPTY_PATH) == 0) {
        return {};
    }
    // Without the right to link by descriptor alone, the process's own view of
    // its descriptors names the same open file.
    if (errno != ENOENT && errno != EPERM) {
        return LastError();
    }
    // The /proc entry is a link to the open file itself, and AT_SYMLINK_FOLLOW makes linkat link
    // that file rather than the entry.
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return SysResult<void>::FromCall(
        linkat(AT_FDCWD, self.c_str(), folder, name, AT_SYMLINK_FOLLOW));
}

}  // namespace pairsift::platform
