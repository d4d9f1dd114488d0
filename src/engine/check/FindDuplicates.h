#pragma once

#include <chrono>
#include <stop_token>

#include "core/ReaderThresholds.h"
#include "core/SearchView.h"

namespace pairsift {

enum class SearchOutcome { Completed, Warned, Stopped };

struct SearchTuning {
    // The longest stretch of work between two yields to the view.
    std::chrono::steady_clock::duration yieldInterval = std::chrono::milliseconds(50);
    // Folders listed and samples read at once; 1 does everything one after
    // another on the calling thread.
    unsigned ioThreads = kDefaultIoThreads;
    // Stops the check from outside (another thread, or the view during a call).
    std::stop_token stop;
};

// One whole check: reads the request from the view, checks it, walks both trees,
// selects the wanted files and reports every duplicate pair through the view.
// A check that a notice ended returns Warned; other failures throw, a failure on
// an I/O thread included.
//
// Once tuning.stop is requested the check ends at its next step and returns
// Stopped; its I/O threads end after the request each has in flight (tens of
// milliseconds on a slow share), whether the walk or the reading was under way.
// From the moment the stop is requested the view is called no more, not even to
// finish: the rows added so far stay, and the counters, status and progress stay
// as last shown, for the view to settle. (A stop requested from another thread
// during a call to the view lets that call finish.) A check stopped before it
// began calls the view not at all. A view that throws ends the check the same
// prompt way, its exception passed on.
SearchOutcome FindDuplicates(SearchView& view, const SearchTuning& tuning = {});

}  // namespace pairsift
