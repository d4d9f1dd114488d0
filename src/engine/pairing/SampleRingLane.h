#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

#include "pairing/SampleFingerprint.h"
#include "pairing/SampleRequest.h"
#include "pairing/SampleSide.h"
#include "platform/SampleRing.h"

namespace pairsift {

// What one thread of a read-ahead reads batches of samples with: a ring of its
// own, made at its first batch so that readers of a slow device, which take one
// entry at a time, hold no ring (nor its descriptor). A ring that reads nothing of
// a whole batch is dropped, and the thread reads a file at a time from then on.
class SampleRingLane {
  public:
    using ReadOne = std::function<SampleFingerprint(const SampleRequest&)>;
    // Takes the result of plan entry k.
    using Store = std::function<void(std::size_t k, const SampleFingerprint& print)>;

    // The ring, made at the first call for batches of batch entries; none where
    // the system has none or the lane dropped it.
    platform::SampleRing* Ring(std::size_t batch);
    // Whether the lane found it has no ring to read a batch with.
    bool Ringless() const { return tried_ && !ring_; }

    // Reads plan entries [first, first + count) through the ring, the files found
    // by sides, and stores each result; an entry the ring could not read whole is
    // read again by readOne, which tells what went wrong, unless stop is requested
    // first: then it is left unread. Ring must have given a ring.
    void Read(std::span<const SampleRequest> plan, std::size_t first, std::size_t count,
              const SampleSides& sides, const Store& store, const ReadOne& readOne,
              const std::stop_token& stop);

  private:
    // Puts the entries the ring can open in one step into jobs_; reads the others
    // by readOne. Returns how many jobs there are.
    std::size_t Queue(std::span<const SampleRequest> plan, std::size_t first, std::size_t count,
                      const SampleSides& sides, const Store& store, const ReadOne& readOne);

    bool tried_ = false;  // to make a ring
    std::optional<platform::SampleRing> ring_;
    std::vector<platform::SampleRing::Job> jobs_;
    std::vector<std::size_t> entries_;  // the plan entry of each job
    std::vector<std::string> paths_;    // each job's file, which its path points into
};

}  // namespace pairsift
