/*
 * Builds the links BaseRetirement follows to retire entries without searching. One ring joins the
 * base entries that share an identity, and for two trees a map joins each target entry to a base
 * entry of the same file. Both are made from index lists sorted by identity.
 */
#include "pairing/BaseRetirement.h"

namespace pairsift {

BaseRetirement::BaseRetirement(const PairingSides& sides, const IdentityOrder& targetsById)
    : base_(sides.base), oneTree_(sides.oneTree), retired_(sides.base.size(), 0) {
    // In one tree, base and target are the same listing, so the target order is also the base
    // order.
    if (oneTree_) {
        LinkRings(targetsById.Indexes());
        return;
    }
    const IdentityOrder basesById(base_);
    LinkRings(basesById.Indexes());
    LinkTargets(sides.target, targetsById.Indexes(), basesById.Indexes());
}

std::uint32_t BaseRetirement::FirstNameWithoutLinks(std::uint32_t i) const {
    // The ring runs from the first name on, in listing order.
    for (std::uint32_t k = sameFileNext_[i]; k != i; k = sameFileNext_[k]) {
        if (!base_.ThroughLink(k)) {
            return k;
        }
    }
    return i;
}

void BaseRetirement::LinkRings(const std::vector<std::uint32_t>& basesById) {
    sameFileNext_.resize(base_.size());
    // Each run [p, q) of equal identities becomes a cycle: for indexes 4, 9, 2 of one file, 4 goes
    // to 9, 9 to 2, and 2 back to 4. A lone entry points to itself, so Retire stops after one
    // step.
    for (std::size_t p = 0; p < basesById.size();) {
        std::size_t q = p + 1;
        while (q < basesById.size() &&
               base_.Identity(basesById[q]) == base_.Identity(basesById[p])) {
            ++q;
        }
        for (std::size_t r = p; r < q; ++r) {
            sameFileNext_[basesById[r]] = basesById[r + 1 < q ? r + 1 : p];
        }
        p = q;
    }
}

void BaseRetirement::LinkTargets(const FileListing& target,
                                 const std::vector<std::uint32_t>& targetsById,
                                 const std::vector<std::uint32_t>& basesById) {
    baseOfTarget_.assign(target.size(), IdentityOrder::kNone);
    // Both orders are by identity: one pass matches them.
    std::size_t b = 0;
    for (const std::uint32_t j : targetsById) {
        const FileIdentity id = target.Identity(j);
        // b never moves back, so the match takes one pass over both lists; both must be ascending
        // by identity.
        while (b < basesById.size() && base_.Identity(basesById[b]) < id) {
            ++b;
        }
        if (b < basesById.size() && base_.Identity(basesById[b]) == id) {
            // Where several bases share the identity, the first is kept; Retire reaches the others
            // through its ring.
            baseOfTarget_[j] = basesById[b];
        }
    }
}

}  // namespace pairsift
