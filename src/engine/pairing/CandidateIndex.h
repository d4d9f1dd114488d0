#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <tuple>
#include <vector>

#include "core/FileListing.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Positions [begin, end) of a CandidateIndex.
struct CandidateRange {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
};

// The targets a base may pair with. The non-empty targets are ordered by size,
// then by index, each size a group; a group, once screened, by (readable first,
// fingerprint, index), so that the candidates of a base are one run found by two
// searches.
class CandidateIndex {
  public:
    static constexpr std::uint32_t kNoGroup = std::numeric_limits<std::uint32_t>::max();

    explicit CandidateIndex(const FileListing& target);

    std::size_t Size() const { return order_.size(); }
    std::size_t Groups() const { return sizes_.size(); }
    std::uint32_t TargetAt(std::size_t position) const { return order_[position]; }
    // The group of the targets of that size; kNoGroup where none has it.
    std::uint32_t GroupOfSize(std::uint64_t size) const;
    // Its positions; none for kNoGroup.
    CandidateRange Range(std::uint32_t group) const {
        return group == kNoGroup ? CandidateRange{}
                                 : CandidateRange{starts_[group], starts_[group + 1]};
    }
    // Whether the group holds a candidate of the base of that identity that is
    // not the base itself: the one file of its size, on both sides, has nothing
    // to read.
    bool HasCandidates(const FileIdentity& base, std::uint32_t group) const {
        const CandidateRange range = Range(group);
        return range.begin != range.end &&
               !(range.end - range.begin == 1 && target_.Identity(order_[range.begin]) == base);
    }
    // Calls f(group) for each group, in size order.
    template <typename F>
    void ForEachGroup(F&& f) const {
        for (std::uint32_t g = 0; g < sizes_.size(); ++g) {
            f(g);
        }
    }

    bool Screened(std::uint32_t group) const { return screened_[group] != 0; }
    // Orders a group by fingerprint; printOf(j) is the taken fingerprint of target j.
    template <typename PrintOf>
    void Screen(std::uint32_t group, const PrintOf& printOf) {
        const CandidateRange range = Range(group);
        std::sort(order_.begin() + range.begin, order_.begin() + range.end,
                  [&printOf](std::uint32_t a, std::uint32_t b) {
                      const auto ka = PrintKey(printOf(a));
                      const auto kb = PrintKey(printOf(b));
                      return ka != kb ? ka < kb : a < b;
                  });
        screened_[group] = 1;
    }
    // The run of a screened group whose fingerprints equal print.
    template <typename PrintOf>
    CandidateRange Matching(std::uint32_t group, const SampleFingerprint& print,
                            const PrintOf& printOf) const {
        const CandidateRange range = Range(group);
        const auto key = PrintKey(print);
        const auto lo = order_.begin() + range.begin;
        const auto hi = order_.begin() + range.end;
        const auto first = std::lower_bound(
            lo, hi, key, [&](std::uint32_t j, const auto& k) { return PrintKey(printOf(j)) < k; });
        const auto last = std::upper_bound(first, hi, key, [&](const auto& k, std::uint32_t j) {
            return k < PrintKey(printOf(j));
        });
        return {static_cast<std::uint32_t>(first - order_.begin()),
                static_cast<std::uint32_t>(last - order_.begin())};
    }

  private:
    // The order of fingerprints within a screened group: readable first, then by
    // value. The sort and both searches must use it, or pairs go unfound.
    static std::tuple<bool, std::uint64_t, std::uint64_t> PrintKey(const SampleFingerprint& print) {
        return {!print.Ready(), print.high, print.low};
    }

    const FileListing& target_;
    std::vector<std::uint32_t> order_;  // target indexes
    // By group: its size, where it starts in order_ (and one more start, the
    // end), and whether it was screened. Sizes are kept apart so that the size
    // search reads nothing else.
    std::vector<std::uint64_t> sizes_;
    std::vector<std::uint32_t> starts_;
    std::vector<std::uint8_t> screened_;
};

}  // namespace pairsift
