#pragma once

#include <compare>
#include <cstdint>

namespace pairsift {

// Two paths name the same file exactly when their identities are equal
// (hard links, linked folders and different spellings all resolve to one).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace pairsift
