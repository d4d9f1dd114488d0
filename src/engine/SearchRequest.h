#pragma once

#include <string>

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
};

}  // namespace pairsift
