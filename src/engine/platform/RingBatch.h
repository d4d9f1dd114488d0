#pragma once

#include <cstddef>
#include <span>

#include "OwnedRing.h"
#include "RingHarvest.h"
#include "SampleRing.h"

namespace pairsift::platform {

// One batch through a ring: queues each job's chain, submits and waits, cancels
// what stays unanswered too long, and before it returns waits for every request
// the system took, so that no read lands in a buffer once the batch is over.
// Marks the ring refused when the system refuses a batch, and abandoned when it
// stops answering requests it took.
class RingBatch {
  public:
    RingBatch(OwnedRing& ring, RingHarvest& harvest, std::span<const SampleRing::Job> jobs)
        : ring_(ring), harvest_(harvest), jobs_(jobs) {}

    // At most the ring's Most() jobs, into the ring's buffers.
    void Run();

  private:
    // Submits and waits until every step is answered, or the system refuses.
    void Drive();
    // Cancels every open and read not yet answered; one not yet started is
    // cancelled by a later call, once it runs and stalls in turn. A close is left
    // to run, so that the slot is free for the next batch.
    void CancelStalled();
    // Waits for whatever the system took and has not answered.
    void Drain();

    OwnedRing& ring_;
    RingHarvest& harvest_;
    std::span<const SampleRing::Job> jobs_;
    std::size_t steps_ = 0;      // queued, cancels included
    std::size_t submitted_ = 0;  // taken by the system
};

}  // namespace pairsift::platform
