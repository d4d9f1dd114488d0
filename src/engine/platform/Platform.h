// Every operating-system call the engine makes lives in this folder, so that a
// port to another system replaces platform/ alone.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "SysResult.h"
#include "UniqueFd.h"
#include "core/FileIdentity.h"

namespace pairsift::platform {

enum class EntryKind : std::uint8_t { RegularFile, Directory, Other };

// One entry of a folder. Without following links a link is Other; a folder's
// identity is left empty (it is known once the folder is opened).
// A folder holds every entry of its own until it is listed, while the readers
// read on: the fields are in an order that leaves no padding (64 bytes).
struct DirectoryEntry {
    std::string name;
    std::uint64_t size = 0;
    FileIdentity identity;
    // The errno of a stat that failed (a folder that may be listed but not
    // entered, a race). kind then says what the folder's listing told: RegularFile,
    // or Other when the type is unknown.
    int error = 0;
    EntryKind kind = EntryKind::Other;
    // A link, followed to what it leads to (only when links are followed).
    bool link = false;
    // Listed but not looked at yet (see LookAtEntry): kind is what the folder's
    // listing told, as after a failed stat.
    bool unseen = false;
};

struct FileStatus {
    FileIdentity identity;
    std::uint64_t size = 0;
    bool regular = false;
    bool directory = false;
    bool link = false;    // seen without following it
    bool sticky = false;  // a folder whose entries only their owners may remove
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    std::uint32_t mode = 0;   // the permission bits (and set-id and sticky bits)
    std::uint64_t links = 0;  // names the file has
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
};

// Paths this long or longer cannot be opened whole; they are reached folder by
// folder instead.
inline constexpr std::size_t kLongestPath = 4096;

// Opens a folder by path, following links: the folders the user names may be
// links.
SysResult<UniqueFd> OpenFolder(const std::string& path);

// Opens the folder name inside parent. Unless followLinks, a link there is not
// followed and fails with ELOOP or ENOTDIR.
SysResult<UniqueFd> OpenSubfolder(int parent, const char* name, bool followLinks);

// Reads all entries of an open folder except "." and "..", in the order the system
// returns them, with what the listing tells of each. What it leaves open (a file's
// size and identity, whether a name of unknown type is a folder, where a followed
// link leads) is left to LookAtEntry: those entries are unseen. A failure part-way
// keeps what was read before it. Once stop is requested it ends before the next
// read, with ECANCELED.
SysResult<void> ReadDirectory(int folder, bool followLinks, std::vector<DirectoryEntry>& entries,
                              const std::stop_token& stop = {});

// Looks at an unseen entry of folder with one stat (two for a name of unknown type
// where links are followed): its kind, and a regular file's size and identity. On a
// slow share each look is a request of its own.
void LookAtEntry(int folder, bool followLinks, DirectoryEntry& entry);

SysResult<FileStatus> StatusOf(int fd);

// The entry name inside folder itself, never what a link there points to.
SysResult<FileStatus> StatusAt(int folder, const char* name);

// A descriptor of the entry name inside folder itself, never what a link there
// points to, that neither reads nor needs read permission: to look at the file
// it held later, whatever its names become.
SysResult<UniqueFd> OpenHandleAt(int folder, const char* name);

// Removes the name from folder.
SysResult<void> UnlinkAt(int folder, const char* name);

// Opens, from the folder of the first rootLength bytes of path (or from root, that
// folder already open, when given), each folder of the rest of path through real
// folders only (unless followLinks), and returns the folder that holds the last
// component, whose name goes to name. Fails on "." or ".." components.
SysResult<UniqueFd> OpenParentBelowRoot(const std::string& path, std::size_t rootLength,
                                        std::string_view& name, bool followLinks = false,
                                        int root = -1);

// Whether an open folder is the top of a file system (bind mounts included).
// Where the system does not say, a folder on another device than its parent is.
bool IsMountRoot(int folder);

// Whether an errno says the process or the system has no descriptor left: a
// failure that passes once others are closed.
inline bool OutOfDescriptors(int error) {
    return error == EMFILE || error == ENFILE;
}

// How many more descriptors this process may open now: its limit (capped at
// cap) less those open.
std::size_t FreeDescriptors(std::size_t cap);

// The current working folder.
SysResult<std::string> CurrentFolder();

bool IsExistingDirectory(const std::string& path);

// Whether the descriptor is a terminal, where a line may be redrawn in place.
bool IsTerminal(int fd);
// The terminal's width in columns, or 0 when the descriptor does not say.
int TerminalColumns(int fd);

std::optional<FileIdentity> IdentityOf(const std::string& path);

// Lets the allocator keep one pool of memory a core, not eight: each of a check's
// many readers would otherwise leave pages of a pool of its own resident, more
// than the listing of a folder like /usr takes. Called before any thread starts;
// a MALLOC_ARENA_MAX the user set stands.
void KeepAllocatorPoolsFew();

// The system's text for an errno.
std::string ErrorText(int error);

}  // namespace pairsift::platform
