#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
// then by index; a size range, once screened, by (readable first, fingerprint,
// index), so that the candidates of a base are one run found by two searches.
class CandidateIndex {
  public:
    explicit CandidateIndex(const FileListing& target);

    std::size_t Size() const { return order_.size(); }
    std::uint32_t TargetAt(std::size_t position) const { return order_[position]; }
    // The positions of the targets of that size.
    CandidateRange OfSize(std::uint64_t size) const;
    // Whether range holds a candidate of base that is not base itself: the one
    // file of its size, on both sides, has nothing to read.
    bool HasCandidates(const ListedEntry& base, CandidateRange range) const {
        return range.begin != range.end &&
               !(range.end - range.begin == 1 &&
                 target_.at(order_[range.begin]).identity == base.identity);
    }
    // Calls f(range) for the range of each size, in size order.
    template <typename F>
    void ForEachSize(F&& f) const {
        for (std::size_t p = 0; p < sizes_.size();) {
            std::size_t q = p + 1;
            while (q < sizes_.size() && sizes_[q] == sizes_[p]) {
                ++q;
            }
            f(CandidateRange{static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(q)});
            p = q;
        }
    }

    bool Screened(CandidateRange range) const { return screened_[range.begin] != 0; }
    // Orders a size range by fingerprint; printOf(j) is the taken fingerprint of
    // target j.
    template <typename PrintOf>
    void Screen(CandidateRange range, const PrintOf& printOf) {
        std::sort(order_.begin() + range.begin, order_.begin() + range.end,
                  [&printOf](std::uint32_t a, std::uint32_t b) {
                      const auto ka = PrintKey(printOf(a));
                      const auto kb = PrintKey(printOf(b));
                      return ka != kb ? ka < kb : a < b;
                  });
        screened_[range.begin] = 1;
    }
    // The run of a screened range whose fingerprints equal print.
    template <typename PrintOf>
    CandidateRange Matching(CandidateRange range, const SampleFingerprint& print,
                            const PrintOf& printOf) const {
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
    // The order of fingerprints within a screened range: readable first, then by
    // value. The sort and both searches must use it, or pairs go unfound.
    static std::tuple<bool, std::uint64_t, std::uint64_t> PrintKey(const SampleFingerprint& print) {
        return {!print.Ready(), print.high, print.low};
    }

    const FileListing& target_;
    std::vector<std::uint32_t> order_;  // target indexes
    // The sizes of order_, kept apart so that the size search reads nothing else.
    std::vector<std::uint64_t> sizes_;
    std::vector<std::uint8_t> screened_;  // by position of a range's start
};

}  // namespace pairsift
