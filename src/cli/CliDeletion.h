#pragma once

#include <cstdio>
#include <vector>

#include "CliView.h"
#include "DeletionRule.h"

namespace pairsift::cli {

struct DeletionCounts {
    std::size_t deleted = 0;  // removed by this run
    std::size_t kept = 0;
    std::size_t failed = 0;  // kept for a system error
};

// Applies the deletion rule to each pair's target in list order. Names each file
// kept on err, then writes the two totals.
DeletionCounts DeleteTargetCopies(const std::vector<CliView::ListedPair>& pairs, std::FILE* err,
                                  DeletionMode mode = DeletionMode::Delete);

}  // namespace pairsift::cli
