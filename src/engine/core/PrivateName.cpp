/*
 * Builds, recognises and applies the passing names a file wears while it is deleted, restored or
 * set aside for a link. PrivateName puts 16 random hex digits after a prefix, then "-" and the own
 * name. Where that would pass the limit, it writes "~" and a cut of the own name instead.
 * ParsePrivateName reads that layout back. RenameToPrivateName renames without replacing, and on
 * ENAMETOOLONG retries once under the target folder's own limit. LeftoverReason turns a leftover
 * cause into words.
 */
#include "core/PrivateName.h"

#include <cerrno>
#include <random>

#include "platform/FileOps.h"
#include "platform/Platform.h"
#include "text/TextUtils.h"

namespace pairsift {
namespace {

constexpr std::size_t kHexDigits = 16;
// An extension longer than this is no extension worth keeping in a cut name.
constexpr std::size_t kLongestKeptExtension = 16;

bool IsHex(std::string_view text) {
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string PrivateName(std::string_view prefix, std::string_view ownName, std::size_t limit) {
    // One generator per thread, seeded once, so threads never share its state.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(prefix);
    std::uint64_t bits = random();
    // Low nibble first: the 16 digits use all 64 bits of one draw.
    for (std::size_t i = 0; i < kHexDigits; ++i, bits >>= 4) {
        name += kHex[bits & 0xF];
    }
    // The name so far plus one mark byte. With ".pairsift-deleting-" (19 bytes), fixed is 36, so
    // under 255 an own name of up to 219 bytes stays whole.
    const std::size_t fixed = name.size() + 1;
    if (fixed + ownName.size() <= limit) {
        return name.append("-").append(ownName);
    }
    // Its beginning and its extension: what the file was stays recognisable, and a
    // check still takes it for its kind.
    const std::size_t room = limit > fixed ? limit - fixed : 0;
    const std::size_t dot = ownName.rfind('.');
    std::string_view ext;
    // An extension is kept only if it is at most 16 bytes and shorter than room. A leading dot
    // counts as no extension. So room - ext.size() below is never negative.
    if (dot != std::string_view::npos && dot > 0 && ownName.size() - dot <= kLongestKeptExtension &&
        ownName.size() - dot < room) {
        ext = ownName.substr(dot);
    }
    const std::string_view stem = ownName.substr(0, ownName.size() - ext.size());
    name.append("~").append(stem.substr(0, Utf8Cut(stem, room - ext.size()))).append(ext);
    return name;
}

std::optional<PrivateNameParts> ParsePrivateName(std::string_view name) {
    std::string_view rest;
    const bool linking = name.starts_with(kLinkingPrefix);
    if (linking) {
        rest = name.substr(kLinkingPrefix.size());
    } else if (name.starts_with(kDeletingPrefix)) {
        rest = name.substr(kDeletingPrefix.size());
    } else if (name.starts_with(kRestoringPrefix)) {
        rest = name.substr(kRestoringPrefix.size());
    } else {
        return std::nullopt;
    }
    // The digits must be lowercase hex, as PrivateName writes them.
    if (rest.size() < kHexDigits || !IsHex(rest.substr(0, kHexDigits))) {
        return std::nullopt;
    }
    rest.remove_prefix(kHexDigits);
    if (rest.empty()) {
        // Nothing after the digits: the layout that holds no own name.
        return PrivateNameParts{PrivateNameParts::Own::Unknown, {}, linking};
    }
    const char mark = rest.front();
    rest.remove_prefix(1);
    if (mark == '~') {
        return PrivateNameParts{PrivateNameParts::Own::Cut, rest, linking};
    }
    // A cut name is taken as it stands, even empty. A whole one must not be empty, "." or "..",
    // and any mark other than "-" or "~" is refused.
    if (mark != '-' || rest.empty() || rest == "." || rest == "..") {
        return std::nullopt;  // not a name we make
    }
    return PrivateNameParts{PrivateNameParts::Own::Whole, rest, linking};
}

platform::SysResult<void> RenameToPrivateName(int fromFolder, const std::string& from, int toFolder,
                                              std::string_view prefix, std::string_view ownName,
                                              std::string& aside) {
    aside = PrivateName(prefix, ownName);
    auto renamed = platform::RenameNoReplace(fromFolder, from.c_str(), toFolder, aside.c_str());
    // Only a too-long name is retried; any other error, a taken name included, is returned as it
    // is.
    if (renamed.error() == ENAMETOOLONG) {
        // A file system of shorter names (eCryptfs, some shares): what fits.
        const std::size_t limit = platform::NameMax(toFolder);
        // aside keeps the last name tried, even if that rename failed.
        if (limit < aside.size()) {
            aside = PrivateName(prefix, ownName, limit);
            renamed = platform::RenameNoReplace(fromFolder, from.c_str(), toFolder, aside.c_str());
        }
    }
    return renamed;
}

std::string LeftoverReason(LeftoverCause cause, int error) {
    switch (cause) {
        case LeftoverCause::NameTaken:
            return "its own name is taken";
        case LeftoverCause::NameCut:
            return "its own name was too long to keep";
        case LeftoverCause::NameUnknown:
            return "its own name is unknown";
        case LeftoverCause::Refused:
            break;
    }
    // Only Refused reaches here; the other causes ignore error.
    return platform::ErrorText(error);
}

}  // namespace pairsift
