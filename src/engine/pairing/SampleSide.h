#pragma once

#include <array>
#include <cstdint>

#include "core/FileListing.h"

namespace pairsift {

// What the files of one side of a pairing are read with.
struct SampleSide {
    const FileListing* listing = nullptr;
    std::uint32_t rootLength = 0;  // of the named folder, to reach a deep path from
    bool followLinks = false;      // as the walk did below that folder
    int rootFolder = -1;           // the named folder open, or -1: reached by path
};

// The base side, then the target side (SampleRequest::Side).
using SampleSides = std::array<SampleSide, 2>;

}  // namespace pairsift
