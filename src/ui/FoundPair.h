#pragma once

#include <cstdint>

#include "core/ListedFile.h"

// A pair a check found, as it travels from the check's thread to the list.
struct FoundPair {
    pairsift::ListedFile base;
    std::uint64_t size = 0;
    pairsift::ListedFile target;
};
