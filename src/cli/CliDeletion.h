#pragma once

#include <cstdint>
#include <cstdio>
#include <stop_token>
#include <vector>

#include "CliView.h"
#include "ProgressLine.h"
#include "deletion/DeletionRule.h"

namespace pairsift::cli {

struct DeletionCounts {
    std::size_t deleted = 0;  // removed by this run
    std::size_t kept = 0;
    std::size_t failed = 0;    // kept for a system error, or where it cannot be shared or linked
    std::size_t replaced = 0;  // Share, Link: data shared (or already), name linked
    std::uint64_t reclaimedBytes = 0;  // Share, Link
    bool stopped = false;              // a stop ended it before the last pair
};

// Applies the deletion rule (or with Share or Link the sharing rule) to each
// pair's target in list order. Names each file kept on err, then writes the
// totals; meanwhile progress shows the bytes
// proven, the rate and the time left. A stop keeps the file in hand (named as
// kept) and leaves the rest untouched; the totals still follow.
DeletionCounts DeleteTargetCopies(const std::vector<CliView::ListedPair>& pairs, std::FILE* err,
                                  ProgressLine& progress, DeletionMode mode = DeletionMode::Delete,
                                  std::stop_token stop = {});

}  // namespace pairsift::cli
