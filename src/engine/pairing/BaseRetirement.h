#pragma once

#include <cstdint>
#include <vector>

#include "pairing/IdentityOrder.h"
#include "pairing/PairingSides.h"

namespace pairsift {

// Which base entries are no longer taken as a base: a file is a base once, under
// its first name (its hard links are retired with it), and a file reported as a
// target copy is a base no more. The base names of one file are linked in a
// ring, and each target entry to a base entry of its file, so that retiring costs
// no search.
class BaseRetirement {
  public:
    BaseRetirement(const PairingSides& sides, const IdentityOrder& targetsById);

    bool Retired(std::size_t i) const { return retired_[i] != 0; }
    // Retires every base entry that names the file of base entry i.
    void Retire(std::uint32_t i) {
        std::uint32_t k = i;
        do {
            retired_[k] = 1;
            k = sameFileNext_[k];
        } while (k != i);
    }
    // Retires the base entries of the file of target entry j, just reported as a copy.
    void RetireCopy(std::uint32_t j) {
        if (oneTree_) {
            Retire(j);
        } else if (baseOfTarget_[j] != IdentityOrder::kNone) {
            Retire(baseOfTarget_[j]);
        }
    }
    // Of the names of base entry i's file, the first reached through no link: a
    // file is never deleted through a link, so a base named through one would
    // keep its copies. i itself where every name is a link's.
    std::uint32_t NameWithoutLinks(std::uint32_t i) const {
        return base_.ThroughLink(i) ? FirstNameWithoutLinks(i) : i;
    }

  private:
    std::uint32_t FirstNameWithoutLinks(std::uint32_t i) const;
    void LinkRings(const std::vector<std::uint32_t>& basesById);
    void LinkTargets(const FileListing& target, const std::vector<std::uint32_t>& targetsById,
                     const std::vector<std::uint32_t>& basesById);

    const FileListing& base_;
    bool oneTree_;
    // Apart from the rings: the pairing scans it for every base, in order, while
    // a ring is followed only to retire.
    std::vector<std::uint8_t> retired_;
    std::vector<std::uint32_t> sameFileNext_;  // by base index: the next base of its file
    // By target index, kNone: none; one tree needs none, a target is its own base.
    std::vector<std::uint32_t> baseOfTarget_;
};

}  // namespace pairsift
