/*
 * Builds the size groups of CandidateIndex by sorting the non-empty targets by size and then
 * index, and noting each distinct size once with where its run begins. GroupOfSize then
 * binary-searches those sizes.
 */
#include "pairing/CandidateIndex.h"

#include <utility>

namespace pairsift {

CandidateIndex::CandidateIndex(const FileListing& target) : target_(target) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // size, index
    keyed.reserve(target.size());
    for (std::uint32_t j = 0; j < target.size(); ++j) {
        // Empty files never become candidates.
        if (target.Size(j) != 0) {
            keyed.emplace_back(target.Size(j), j);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    order_.reserve(keyed.size());
    for (std::size_t p = 0; p < keyed.size(); ++p) {
        // Sizes 5, 5, 9 give sizes_ {5, 9} and starts_ {0, 2}; the end pushed below makes {0, 2,
        // 3}.
        if (p == 0 || keyed[p].first != keyed[p - 1].first) {
            sizes_.push_back(keyed[p].first);
            starts_.push_back(static_cast<std::uint32_t>(p));
        }
        order_.push_back(keyed[p].second);
    }
    // This closing start lets Range read starts_[group + 1] even for the last group.
    starts_.push_back(static_cast<std::uint32_t>(order_.size()));
    sizes_.shrink_to_fit();
    starts_.shrink_to_fit();
    screened_.assign(sizes_.size(), 0);
}

std::uint32_t CandidateIndex::GroupOfSize(std::uint64_t size) const {
    const auto it = std::lower_bound(sizes_.begin(), sizes_.end(), size);
    // lower_bound gives the first size not below the one asked for, so anything but an exact match
    // means no group.
    return it == sizes_.end() || *it != size ? kNoGroup
                                             : static_cast<std::uint32_t>(it - sizes_.begin());
}

}  // namespace pairsift
