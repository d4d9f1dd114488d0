#pragma once

#include <cstdint>
#include <string>

#include "core/FileIdentity.h"

namespace pairsift {

// A file as a check listed it: enough to find that very file again later, or to
// tell that it is gone or was replaced.
struct ListedFile {
    // The full path: the named folder (ending in "/") followed by the path below it.
    std::string path;
    // How many leading bytes of path are the named folder. Only the part below it
    // must be made of real folders; the named folder itself may be a link.
    std::uint32_t rootLength = 0;
    FileIdentity identity;
};

}  // namespace pairsift
