// The names of our own that a file wears in passing, while it is being deleted or
// brought back from the Trash, or made a hard link of its original. A run cut short (a kill, a
// power loss) can leave a file under one; the name keeps the file's own, so that the next check
// puts it back rather than leave it hidden behind a leading dot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SysResult.h"

namespace pairsift {

inline constexpr std::string_view kDeletingPrefix = ".pairsift-deleting-";
inline constexpr std::string_view kRestoringPrefix = ".pairsift-restoring-";
// A copy moved aside while its name becomes a hard link of its original.
inline constexpr std::string_view kLinkingPrefix = ".pairsift-linking-";

// The longest file name most file systems take, in bytes.
inline constexpr std::size_t kNameMax = 255;

// prefix, 16 random hex digits, "-" and ownName: no other program would choose it,
// so nothing is ever put over another file's name. Where that would pass limit
// bytes, "~" and as much of ownName's beginning as fits, with its extension.
std::string PrivateName(std::string_view prefix, std::string_view ownName,
                        std::size_t limit = kNameMax);

// What a private name tells of the file under it.
struct PrivateNameParts {
    enum class Own : std::uint8_t {
        Whole,    // ownName is the file's whole own name
        Cut,      // ownName is only its beginning (and extension): too long to keep
        Unknown,  // the name holds none (as an earlier version made them)
    };
    Own own = Own::Unknown;
    std::string_view ownName;
    // Moved aside for a hard link: its own name may hold that link.
    bool linking = false;
};

// The parts of name when it is a private name of ours, else nothing.
std::optional<PrivateNameParts> ParsePrivateName(std::string_view name);

// Renames from in fromFolder to a private name in toFolder (never over another
// file), shorter where the file system takes only shorter names; aside gets the
// name.
platform::SysResult<void> RenameToPrivateName(int fromFolder, const std::string& from, int toFolder,
                                              std::string_view prefix, std::string_view ownName,
                                              std::string& aside);

// Why a file met under a private name was not put back under its own.
enum class LeftoverCause : std::uint8_t {
    NameTaken,    // another file has its own name
    NameCut,      // its own name was too long to be kept whole
    NameUnknown,  // its private name holds no own name
    Refused,      // the system refused the rename (error says why)
};

// The English words for it, as the command line writes them.
std::string LeftoverReason(LeftoverCause cause, int error);

}  // namespace pairsift
