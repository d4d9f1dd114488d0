#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace pairsift::platform {

// A regular file opened for reading; closed when the object goes away.
class ReadOnlyFile {
  public:
    // Opens without ever waiting: a FIFO or device swapped in after the walk
    // gives a failed read rather than a read that blocks forever.
    static std::optional<ReadOnlyFile> Open(const std::string& path);

    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile();

    // Reads up to size bytes at offset; returns the count read, stopping early at
    // the end of the file. Returns -1 on a read error.
    std::ptrdiff_t ReadAt(void* buffer, std::size_t size, std::uint64_t offset) const;

  private:
    explicit ReadOnlyFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace pairsift::platform
