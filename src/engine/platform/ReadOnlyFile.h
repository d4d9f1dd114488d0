#pragma once

#include <fcntl.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Platform.h"
#include "SysResult.h"
#include "UniqueFd.h"

namespace pairsift::platform {

// A file opened for reading; closed when the object goes away.
class ReadOnlyFile {
  public:
    // O_NONBLOCK keeps both the open and the reads from waiting on a FIFO or a
    // terminal; a folder opens but fails its first read. Either way no regular file
    // is affected, and no extra fstat is spent on every file.
    static constexpr int kFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

    // Opens without ever waiting: a FIFO or device swapped in after the walk
    // gives a failed read rather than a read that blocks forever.
    static SysResult<ReadOnlyFile> Open(const std::string& path);

    // Opens the entry name inside folder, never through a link unless followLinks
    // (ELOOP for a link).
    static SysResult<ReadOnlyFile> OpenAt(int folder, const char* name, bool followLinks = false);

    // Opens the relative path below folder without passing any link on the way,
    // its end included (ELOOP). Where the system cannot refuse links on the whole
    // way in one step (before Linux 5.6, or a sandbox that forbids the call), fails
    // with ENOSYS, every time.
    static SysResult<ReadOnlyFile> OpenBeneath(int folder, const char* path);

    // Reads up to size bytes at offset; gives the count read, stopping early at
    // the end of the file.
    SysResult<std::size_t> ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;

    // One read of up to size bytes at offset (tried again only when a signal cut
    // it off): what it gives may be less even before the end.
    SysResult<std::size_t> ReadOnce(void* buffer, std::size_t size, std::uint64_t offset) const;

    SysResult<FileStatus> Status() const { return StatusOf(fd_.Get()); }
    int Descriptor() const { return fd_.Get(); }

    // Tells the system the file will be read from start to end once.
    void AdviseSequential() const;

    // Asks the system to start reading [offset, offset + length) now, in one
    // request, without waiting for it.
    void AdviseWillNeed(std::uint64_t offset, std::uint64_t length) const;

  private:
    explicit ReadOnlyFile(UniqueFd fd) : fd_(std::move(fd)) {}
    UniqueFd fd_;
};

}  // namespace pairsift::platform
