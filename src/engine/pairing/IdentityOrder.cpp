#include "pairing/IdentityOrder.h"

#include <algorithm>

namespace pairsift {

// Sorted as compact keys rather than through the listing, whose entries are far
// apart in memory: a sort of 100,000 files takes a few milliseconds instead of
// tens. A key holds the device's place in the listing's table, not the device.
IdentityOrder::IdentityOrder(const FileListing& list) : list_(list) {
    struct Keyed {
        std::uint64_t inode;
        std::uint32_t device;
        std::uint32_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        keyed.push_back({list.Inode(i), list.DeviceIndex(i), i});
    }
    // By identity, as FileIdentity orders it, so that two listings' orders agree.
    std::sort(keyed.begin(), keyed.end(), [&list](const Keyed& a, const Keyed& b) {
        if (a.device != b.device) {
            return list.Device(a.device) < list.Device(b.device);
        }
        return a.inode != b.inode ? a.inode < b.inode : a.index < b.index;
    });
    order_.reserve(keyed.size());
    for (const Keyed& k : keyed) {
        order_.push_back(k.index);
    }
}

std::uint32_t IdentityOrder::FirstOfSize(const FileIdentity& identity, std::uint64_t size) const {
    auto it = std::lower_bound(
        order_.begin(), order_.end(), identity,
        [this](std::uint32_t idx, const FileIdentity& id) { return list_.Identity(idx) < id; });
    for (; it != order_.end() && list_.Identity(*it) == identity; ++it) {
        if (list_.Size(*it) == size) {
            return *it;
        }
    }
    return kNone;
}

}  // namespace pairsift
