#pragma once

#include <chrono>

#include "SearchView.h"

namespace pairsift {

enum class SearchOutcome { Completed, Warned };

struct SearchTuning {
    // The longest stretch of work between two yields to the view.
    std::chrono::steady_clock::duration yieldInterval = std::chrono::milliseconds(50);
};

// One whole check: reads the request from the view, checks it, walks both trees,
// selects the wanted files and reports every duplicate pair through the view.
// A check that a notice ended returns Warned; other failures throw.
SearchOutcome FindDuplicates(SearchView& view, const SearchTuning& tuning = {});

}  // namespace pairsift
