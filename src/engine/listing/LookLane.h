#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/ReaderCount.h"
#include "core/ReaderThresholds.h"
#include "platform/Platform.h"
#include "platform/StatRing.h"

namespace pairsift {

// What one reader looks at the entries of its folders with, and who hears how
// long the looks take. While they come from the cache, a batch at a time through
// a ring of its own, made at its first batch; one at a time where the system has
// no ring, and once the device is seen to wait: there a batch would not be
// answered sooner (a share answers the lookups in one folder one after another)
// and would only keep a stop waiting for more of them.
class LookLane {
  public:
    // ring: whether the lane may look through a ring at all; tally: where the
    // looks are timed, when readers may be added.
    LookLane(bool ring, ReaderCount::Tally* tally) : mayRing_(ring), tally_(tally) {}

    // Looks at each unseen entry of the folder open at fd. Returns ECANCELED once
    // stop is requested, the entries not yet seen then taken as neither files nor
    // folders; else 0.
    int LookAt(std::vector<platform::DirectoryEntry>& entries, int fd, bool followLinks,
               const std::stop_token& stop);

  private:
    // The ring for batches now, if any.
    platform::StatRing* Ring();
    // Looks at the batch through ring, and at what it left unseen one at a time.
    void LookThrough(platform::StatRing& ring, int fd, bool followLinks,
                     const std::stop_token& stop);
    // Looks at entries alone, timed in steps.
    void LookAlone(std::vector<platform::DirectoryEntry*>& entries, int fd, bool followLinks,
                   const std::stop_token& stop);
    void Step(std::chrono::nanoseconds took, std::size_t looks);

    bool mayRing_;
    ReaderCount::Tally* tally_;
    bool tried_ = false;  // to make a ring
    std::optional<platform::StatRing> ring_;
    std::size_t batch_ = kFirstLookBatch;  // the next batch's looks
    std::vector<platform::DirectoryEntry*> pending_;
};

}  // namespace pairsift
