#include "pairing/IdentityOrder.h"

#include <algorithm>

namespace pairsift {

// Sorted as compact keys rather than through the listing, whose entries are far
// apart in memory: a sort of 100,000 files takes a few milliseconds instead of tens.
IdentityOrder::IdentityOrder(const FileListing& list) : list_(list) {
    struct Keyed {
        FileIdentity identity;
        std::uint32_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        keyed.push_back({list[i].identity, i});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.identity != b.identity ? a.identity < b.identity : a.index < b.index;
    });
    order_.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        order_.push_back(k.index);
    }
}

std::uint32_t IdentityOrder::FirstOfSize(const FileIdentity& identity, std::uint64_t size) const {
    auto it = std::lower_bound(
        order_.begin(), order_.end(), identity,
        [this](std::uint32_t idx, const FileIdentity& id) { return list_.at(idx).identity < id; });
    for (; it != order_.end() && list_.at(*it).identity == identity; ++it) {
        if (list_.at(*it).size == size) {
            return *it;
        }
    }
    return kNone;
}

}  // namespace pairsift
