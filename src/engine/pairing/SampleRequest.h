#pragma once

#include <cstdint>
#include <string>

namespace pairsift {

// A listed file whose sample a read-ahead reads, as the walk reached it.
struct SampleRequest {
    const std::string* path;
    std::uint64_t size;
    std::uint32_t rootLength = 0;  // of the named folder, to reach a deep path from
    bool followLinks = false;      // as the walk did below that folder
    int rootFolder = -1;           // the named folder open, or -1: reached by path
};

}  // namespace pairsift
