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
};

}  // namespace pairsift
