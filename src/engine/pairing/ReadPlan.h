#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "pairing/CandidateIndex.h"
#include "pairing/IdentityOrder.h"
#include "pairing/PairingSides.h"
#include "pairing/SampleReadAhead.h"

namespace pairsift {

// The samples a pairing will need, in the order it will ask for them: each
// target's once, when the first base of its size comes, and each base's that is
// not also a target of its size (in one tree every base is).
struct ReadPlan {
    static constexpr std::uint32_t kNoRead = std::numeric_limits<std::uint32_t>::max();

    struct Base {
        CandidateRange candidates;     // the targets of its size
        std::uint32_t read = kNoRead;  // the entry of its own sample
    };

    // targetsById is needed for two trees alone; the roots are the named folders
    // open, or -1.
    static ReadPlan Make(const PairingSides& sides, const CandidateIndex& candidates,
                         const IdentityOrder* targetsById, int baseRoot, int targetRoot);

    std::vector<SampleReadAhead::Request> requests;
    std::vector<std::uint32_t> targetReads;  // entry by target index
    std::vector<Base> bases;                 // by base index
};

}  // namespace pairsift
