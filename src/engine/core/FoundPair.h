#pragma once

#include <cstdint>

#include "core/ListedFile.h"

namespace pairsift {

// A pair a check found, as it hands it to whoever lists it: a base file and a
// target file of the same size that were judged copies.
struct FoundPair {
    ListedFile base;
    std::uint64_t size = 0;
    ListedFile target;
};

}  // namespace pairsift
