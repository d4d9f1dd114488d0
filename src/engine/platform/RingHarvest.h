#pragma once

#include <liburing.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "SampleRing.h"

namespace pairsift::platform {

// What the completions of a batch told: which steps were answered, and what each
// job still lacks (its open, its reads) to be done. Sized once, for the ring's
// most jobs, so that a batch allocates nothing.
class RingHarvest {
  public:
    explicit RingHarvest(unsigned most);

    // Forgets the last batch.
    void Begin();
    // Job i is done once needed steps have succeeded.
    void Expect(std::size_t i, std::size_t needed) { missing_[i] = needed; }

    // Takes every completion ready in the ring; returns how many there were.
    unsigned TakeReady(io_uring& ring, std::span<const SampleRing::Job> jobs);
    // Takes one completion of a step of jobs, or of a cancel.
    void Take(const io_uring_cqe& cqe, std::span<const SampleRing::Job> jobs);

    // Completions taken since Begin, a cancel's included.
    std::size_t Completed() const { return completed_; }
    bool Answered(std::uint64_t tag) const { return answered_[tag]; }
    bool Done(std::size_t i) const { return missing_[i] == 0; }

  private:
    std::vector<std::size_t> missing_;  // by job
    std::vector<bool> answered_;        // by tag
    std::size_t completed_ = 0;
};

}  // namespace pairsift::platform
