/*
 * Turns the candidate index into the list of sample reads a pairing will make, in the order it
 * will ask for them. Bases are walked in listing order. At the first base of a size with
 * candidates, every target of that size is queued. With two trees, a base then gets its own read
 * only where no target of its size is the same file. The index of each read is kept beside its
 * entry, so a later lookup is direct.
 */
#include "pairing/ReadPlan.h"

#include <stdexcept>

namespace pairsift {

ReadPlan ReadPlan::Make(const PairingSides& sides, const CandidateIndex& candidates,
                        const IdentityOrder* targetsById) {
    const FileListing& bases = sides.base;
    ReadPlan plan;
    plan.requests.reserve(candidates.Size());
    plan.targetReads.assign(sides.target.size(), kNoRead);
    plan.baseGroups.assign(bases.size(), CandidateIndex::kNoGroup);
    // In one tree, each base learns its group from the groups themselves, since every base is a
    // target. baseReads is filled only for two trees, so HasOwnSample finds it empty in one tree.
    if (sides.oneTree) {
        // Every base is a target: one pass over the groups gives each its own.
        candidates.ForEachGroup([&](std::uint32_t group) {
            const CandidateRange range = candidates.Range(group);
            for (std::uint32_t p = range.begin; p < range.end; ++p) {
                plan.baseGroups[candidates.TargetAt(p)] = group;
            }
        });
    } else {
        plan.baseReads.assign(bases.size(), kNoRead);
    }
    // Marks the groups whose targets are already queued, so a size shared by many bases queues its
    // targets once.
    std::vector<std::uint8_t> planned(candidates.Groups(), 0);
    for (std::uint32_t i = 0; i < bases.size(); ++i) {
        const std::uint64_t size = bases.Size(i);
        // An empty file gets no read and no group here.
        if (size == 0) {
            continue;
        }
        std::uint32_t& group = plan.baseGroups[i];
        if (!sides.oneTree) {
            group = candidates.GroupOfSize(size);
        }
        const FileIdentity identity = bases.Identity(i);
        if (!candidates.HasCandidates(identity, group)) {
            continue;
        }
        const CandidateRange range = candidates.Range(group);
        if (planned[group] == 0) {
            planned[group] = 1;
            for (std::uint32_t p = range.begin; p < range.end; ++p) {
                const std::uint32_t j = candidates.TargetAt(p);
                // A read's number is its place in requests: with 3 reads already queued, target j
                // is read 3.
                plan.targetReads[j] = static_cast<std::uint32_t>(plan.requests.size());
                plan.requests.emplace_back(SampleRequest::kTarget, j);
            }
        }
        // A base that is also a target of its size is read with its group.
        if (!sides.oneTree && targetsById->FirstOfSize(identity, size) == IdentityOrder::kNone) {
            plan.baseReads[i] = static_cast<std::uint32_t>(plan.requests.size());
            plan.requests.emplace_back(SampleRequest::kBase, i);
        }
    }
    // kNoRead is the largest uint32, so a read of that number could not be told from no read.
    if (plan.requests.size() >= kNoRead) {
        throw std::length_error("too many files for one check");
    }
    return plan;
}

}  // namespace pairsift
