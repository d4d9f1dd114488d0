#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "pairing/CandidateIndex.h"
#include "pairing/IdentityOrder.h"
#include "pairing/PairingSides.h"
#include "pairing/SampleRequest.h"

namespace pairsift {

// The samples a pairing will need, in the order it will ask for them: each
// target's once, when the first base of its size comes, and each base's that is
// not also a target of its size (in one tree every base is).
struct ReadPlan {
    static constexpr std::uint32_t kNoRead = std::numeric_limits<std::uint32_t>::max();

    // targetsById is needed for two trees alone.
    static ReadPlan Make(const PairingSides& sides, const CandidateIndex& candidates,
                         const IdentityOrder* targetsById);

    std::vector<SampleRequest> requests;
    std::vector<std::uint32_t> targetReads;  // entry by target index
    // By base index: the candidate group of its size (CandidateIndex::kNoGroup:
    // none), and with two trees the entry of its own sample.
    std::vector<std::uint32_t> baseGroups;
    std::vector<std::uint32_t> baseReads;
};

}  // namespace pairsift
