#pragma once

#include <cstdint>
#include <string>

#include "core/FileIdentity.h"

namespace pairsift {

// A regular file as the walk found it.
struct ListedEntry {
    // The full path, as the exact bytes the system gave.
    std::string path;
    std::uint64_t size = 0;
    FileIdentity identity;
    // Reached through a link below the named folder (only when links are followed).
    bool throughLink = false;
};

}  // namespace pairsift
