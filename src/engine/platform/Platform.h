// Every operating-system call the engine makes lives in this folder, so that a
// port to another system replaces platform/ alone.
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

enum class DeleteResult : std::uint8_t { Deleted, AlreadyGone, Failed };

DeleteResult DeleteFile(const std::string& path);

}  // namespace platform
}  // namespace pairsift
