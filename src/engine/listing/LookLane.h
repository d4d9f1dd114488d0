#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "core/ReaderCount.h"
#include "core/ReaderThresholds.h"
#include "platform/Platform.h"
#include "platform/StatRing.h"

namespace pairsift {

// What one reader looks at the entries of its folders with, and who hears how
// long the looks take. A reader's first looks are taken one at a time and timed,
// so that a slow device is seen; from then on, while they come from the cache, a
// batch at a time through a ring of its own, made at its first batch, which saves
// most of the system calls. One at a time where the system has no ring, and once
// the device is seen to wait: there a batch would not be answered sooner (a share
// answers the lookups in one folder one after another).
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
    // Whether looks are still timed one at a time.
    bool Judging() const;
    // The ring for batches now, if any.
    platform::StatRing* Ring();
    // Looks at the pending entries from first on through ring, a batch at a time,
    // until it is done with or stop is requested.
    void LookThrough(platform::StatRing& ring, std::size_t first, int fd, bool followLinks,
                     const std::stop_token& stop);
    // Looks at entries one at a time, timed in steps, until stop is requested.
    void LookAlone(std::span<platform::DirectoryEntry* const> entries, int fd, bool followLinks,
                   const std::stop_token& stop);

    bool mayRing_;
    ReaderCount::Tally* tally_;
    bool tried_ = false;  // to make a ring
    std::optional<platform::StatRing> ring_;
    std::size_t lookedAlone_ = 0;
    std::vector<platform::DirectoryEntry*> pending_;  // of the folder in hand, for the ring
};

}  // namespace pairsift
