#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>

namespace pairsift {

// Hands out a plan's entries in plan order to whichever thread reads next: one at
// a time until reads are judged cached, a batch at a time from then on.
class SampleSchedule {
  public:
    // Entries [first, first + count); count 0 once none are left.
    struct Claim {
        std::size_t first = 0;
        std::size_t count = 0;
    };

    SampleSchedule(std::size_t entries, std::size_t batch)
        : entries_(entries), batch_(std::max<std::size_t>(batch, 1)) {}

    // One at a time until reads are judged cached: a batch read from a slow device
    // would hold the entries after the first back from the other readers. One at a
    // time too for a reader that found it has no ring to read a batch with.
    Claim Next(bool cached, bool ringless) {
        const std::size_t want = cached && !ringless ? batch_ : 1;
        const std::size_t k = next_.fetch_add(want, std::memory_order_relaxed);
        if (k >= entries_) {
            return {};
        }
        return {k, std::min(want, entries_ - k)};
    }

    std::size_t Batch() const { return batch_; }

  private:
    std::atomic<std::size_t> next_{0};
    std::size_t entries_;
    std::size_t batch_;
};

}  // namespace pairsift
