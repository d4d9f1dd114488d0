#include "pairing/ReadPlan.h"

#include <stdexcept>

namespace pairsift {

ReadPlan ReadPlan::Make(const PairingSides& sides, const CandidateIndex& candidates,
                        const IdentityOrder* targetsById, int baseRoot, int targetRoot) {
    const PairingOptions& options = sides.options;
    ReadPlan plan;
    plan.requests.reserve(candidates.Size());
    plan.targetReads.assign(sides.target.size(), kNoRead);
    plan.bases.assign(sides.base.size(), Base{});
    if (sides.oneTree) {
        // Every base is a target: one pass over the size order gives each its range.
        candidates.ForEachSize([&](CandidateRange range) {
            for (std::uint32_t p = range.begin; p < range.end; ++p) {
                plan.bases[candidates.TargetAt(p)].candidates = range;
            }
        });
        targetRoot = baseRoot;
    }
    std::vector<std::uint8_t> planned(candidates.Size(), 0);  // by position of a range's start
    for (std::size_t i = 0; i < sides.base.size(); ++i) {
        const ListedEntry& base = sides.base.at(i);
        if (base.size == 0) {
            continue;
        }
        Base& slot = plan.bases[i];
        if (!sides.oneTree) {
            slot.candidates = candidates.OfSize(base.size);
        }
        const CandidateRange range = slot.candidates;
        if (!candidates.HasCandidates(base, range)) {
            continue;
        }
        if (planned[range.begin] == 0) {
            planned[range.begin] = 1;
            for (std::uint32_t p = range.begin; p < range.end; ++p) {
                const std::uint32_t j = candidates.TargetAt(p);
                const ListedEntry& target = sides.target.at(j);
                plan.targetReads[j] = static_cast<std::uint32_t>(plan.requests.size());
                plan.requests.push_back({&target.path, target.size, options.targetRootLength,
                                         options.followLinks, targetRoot});
            }
        }
        // A base that is also a target of its size is read with its range.
        if (!sides.oneTree &&
            targetsById->FirstOfSize(base.identity, base.size) == IdentityOrder::kNone) {
            slot.read = static_cast<std::uint32_t>(plan.requests.size());
            plan.requests.push_back(
                {&base.path, base.size, options.baseRootLength, options.followLinks, baseRoot});
        }
    }
    if (plan.requests.size() >= kNoRead) {
        throw std::length_error("too many files for one check");
    }
    return plan;
}

}  // namespace pairsift
