// The rows of a pair list rearranged in one pass: rows a batch removed, rows an
// undo lists again.
#pragma once

#include <cstdint>
#include <vector>

#include "results/ListedRow.h"

namespace pairsift {

// What a pair gets back: its base row, its target row.
inline constexpr std::uint8_t kBaseBack = 1;
inline constexpr std::uint8_t kTargetBack = 2;

// The rows, moved, with the rows wanted back (by pair, as above) each next to its
// partner row where that is listed, a base row before its target; the rest at the
// end, in the order of their pairs. A base row comes back with its pair's number:
// it shifts no other, as a check would. Rows listed already are passed over.
std::vector<ListedRow> WithRowsBack(std::vector<ListedRow>& rows, std::vector<std::uint8_t> wanted);

// Removes the marked rows, keeping the order of the rest; returns the place each
// former row has now, -1 for a row removed.
std::vector<int> RemoveMarkedRows(std::vector<ListedRow>& rows, const std::vector<char>& marked);

}  // namespace pairsift
