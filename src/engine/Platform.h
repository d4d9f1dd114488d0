// Every operating-system call the engine makes lives behind this header, so that
// a port to another system replaces Platform.cpp alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pairsift {

// Two paths name the same file exactly when their identities are equal
// (hard links, linked folders and different spellings all resolve to one).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

namespace platform {

enum class EntryKind : std::uint8_t { RegularFile, Directory, Other };

// One entry of a folder, with links already followed.
struct DirectoryEntry {
    std::string name;
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0;
    FileIdentity identity;
};

// Reads all entries of a folder except "." and "..", in the order the system
// returns them. Returns false when the folder cannot be opened; an error part-way
// keeps what was read before it.
bool ReadDirectory(const std::string& folder, std::vector<DirectoryEntry>& entries,
                   FileIdentity& folderIdentity);

bool IsExistingDirectory(const std::string& path);

std::optional<FileIdentity> IdentityOf(const std::string& path);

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

enum class DeleteResult : std::uint8_t { Deleted, AlreadyGone, Failed };

DeleteResult DeleteFile(const std::string& path);

}  // namespace platform
}  // namespace pairsift
