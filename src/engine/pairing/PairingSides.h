#pragma once

#include "core/FileListing.h"
#include "pairing/DuplicatePairing.h"

namespace pairsift {

// The two listings of one pairing and how it reads them.
struct PairingSides {
    const FileListing& base;
    const FileListing& target;
    const PairingOptions& options;
    // The target is the base listing itself: every base is a target of its size,
    // and the two sides share one index of each kind.
    bool oneTree = false;
};

}  // namespace pairsift
