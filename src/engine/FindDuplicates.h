#pragma once

#include <chrono>

#include "SearchView.h"

namespace pairsift {

enum class SearchOutcome { Completed, Warned };

// Chosen by measurement on a two-core machine (see the README's benchmarks): enough
// reads in flight for a cold disk or a slow share, few enough to cost nothing warm.
inline constexpr unsigned kDefaultIoThreads = 32;

struct SearchTuning {
    // The longest stretch of work between two yields to the view.
    std::chrono::steady_clock::duration yieldInterval = std::chrono::milliseconds(50);
    // Folders listed and samples read at once; 1 does everything one after
    // another on the calling thread.
    unsigned ioThreads = kDefaultIoThreads;
};

// One whole check: reads the request from the view, checks it, walks both trees,
// selects the wanted files and reports every duplicate pair through the view.
// A check that a notice ended returns Warned; other failures throw.
SearchOutcome FindDuplicates(SearchView& view, const SearchTuning& tuning = {});

}  // namespace pairsift
