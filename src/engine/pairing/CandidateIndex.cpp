#include "pairing/CandidateIndex.h"

#include <utility>

namespace pairsift {

CandidateIndex::CandidateIndex(const FileListing& target) : target_(target) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;  // size, index
    keyed.reserve(target.size());
    for (std::uint32_t j = 0; j < target.size(); ++j) {
        if (target[j].size != 0) {
            keyed.emplace_back(target[j].size, j);
        }
    }
    std::sort(keyed.begin(), keyed.end());
    order_.reserve(keyed.size());
    sizes_.reserve(keyed.size());
    for (const auto& [size, j] : keyed) {
        order_.push_back(j);
        sizes_.push_back(size);
    }
    screened_.assign(order_.size(), 0);
}

CandidateRange CandidateIndex::OfSize(std::uint64_t size) const {
    const auto [lo, hi] = std::equal_range(sizes_.begin(), sizes_.end(), size);
    return {static_cast<std::uint32_t>(lo - sizes_.begin()),
            static_cast<std::uint32_t>(hi - sizes_.begin())};
}

}  // namespace pairsift
