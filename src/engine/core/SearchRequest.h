#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pairsift {

// The inputs of one check, with the defaults a fresh window starts from.
struct SearchRequest {
    bool image = true;
    bool video = true;
    bool audio = false;
    bool archive = true;
    std::string userExtensions = "exe msi ";
    std::string baseFolder;
    std::string targetFolder;
    bool sameExtensionOnly = true;
    // Below the named folders, list files behind links and enter linked folders.
    bool followLinks = false;
    // Count a pair only once the two files were compared from start to end.
    bool verifyContents = false;
    // Only files whose size lies within these bounds (both included) are taken.
    std::uint64_t minSize = 0;
    std::uint64_t maxSize = std::numeric_limits<std::uint64_t>::max();
    // Shell globs of entries left out below the named folders (see ExcludeRules).
    std::vector<std::string> excludes;
};

}  // namespace pairsift
