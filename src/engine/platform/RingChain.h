#pragma once

#include <fcntl.h>
#include <liburing.h>

#include <cstddef>
#include <cstdint>

#include "OwnedRing.h"
#include "ReadOnlyFile.h"
#include "SampleRing.h"

namespace pairsift::platform {

// The chain of one job in a ring: the open into its slot, its reads, a look past
// the end where asked, the close of the slot, each step tagged with its job. Hard
// links run the chain on past a failure, so the slot is always closed: a read
// after a failed open fails on the empty slot.
class RingChain {
  public:
    static constexpr std::uint64_t kStepsPerJob = 5;
    enum Step : std::uint64_t { kOpen, kFirstRead, kSecondRead, kPastEnd, kClose };

    // The answer of a cancel, which belongs to no job.
    static constexpr std::uint64_t kCancelTag = ~std::uint64_t{0} - 1;

    static std::uint64_t Tag(std::size_t job, Step step) { return job * kStepsPerJob + step; }
    static std::size_t JobOf(std::uint64_t tag) { return tag / kStepsPerJob; }
    static Step StepOf(std::uint64_t tag) { return static_cast<Step>(tag % kStepsPerJob); }

    // Whether the last read asks for a look past the end.
    static bool LooksPastEnd(const SampleRing::Job& job) {
        return job.readCount > 0 && job.reads[job.readCount - 1].pastEnd;
    }
    // Whether job's chain has the step.
    static bool Has(const SampleRing::Job& job, Step step);

    // Queues job's chain into slot, reading into the slot's buffer; the ring must
    // have room for it. Returns how many steps it has.
    static std::size_t Queue(OwnedRing& ring, const SampleRing::Job& job, unsigned slot);

  private:
    // As ReadOnlyFile opens; a slot has no descriptor flags, and the system refuses
    // O_CLOEXEC for one.
    static constexpr int kSlotFlags = (ReadOnlyFile::kFlags & ~O_CLOEXEC) | O_LARGEFILE;

    static void QueueOpen(OwnedRing& ring, const SampleRing::Job& job, unsigned slot);
};

}  // namespace pairsift::platform
