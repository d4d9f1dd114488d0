/*
 * Rearranges a pair list's rows in one pass each. WithRowsBack moves the listed rows into a new
 * vector with the relisted rows inserted. RemoveMarkedRows compacts the vector in place. Wanted
 * bits are indexed by pair place, and marks by row place.
 */
#include "results/ListedRowMoves.h"

#include <cstddef>
#include <utility>

namespace pairsift {

namespace {

ListedRow RowOf(std::uint32_t pair, bool isBase) {
    // Pair 4's base row comes back numbered 5; a target row gets 0, an empty caption.
    return ListedRow{nullptr, isBase ? pair + 1 : 0, pair, isBase};
}

}  // namespace

std::vector<ListedRow> WithRowsBack(std::vector<ListedRow>& rows,
                                    std::vector<std::uint8_t> wanted) {
    for (const ListedRow& row : rows) {
        // Drops the bits of rows still listed, so no row is listed twice.
        wanted[row.pair] &= static_cast<std::uint8_t>(row.isBase ? ~kBaseBack : ~kTargetBack);
    }
    std::size_t back = 0;
    for (const std::uint8_t bits : wanted) {
        // Bits 3 count 2 rows; bits 1 or 2 count one.
        back += (bits & kBaseBack) + (bits & kTargetBack) / kTargetBack;
    }
    std::vector<ListedRow> all;
    all.reserve(rows.size() + back);
    // Leaves rows holding moved-from rows, so the caller must replace it.
    for (ListedRow& row : rows) {
        std::uint8_t& wants = wanted[row.pair];
        if (!row.isBase && (wants & kBaseBack) != 0) {
            all.push_back(RowOf(row.pair, true));
            wants &= static_cast<std::uint8_t>(~kBaseBack);
        }
        const std::uint32_t pair = row.pair;
        const bool isBase = row.isBase;
        all.push_back(std::move(row));
        if (isBase && (wants & kTargetBack) != 0) {
            all.push_back(RowOf(pair, false));
            wants &= static_cast<std::uint8_t>(~kTargetBack);
        }
    }
    // Only rows whose partner was not listed remain wanted here; they go last, by pair place.
    for (std::uint32_t pair = 0; pair < wanted.size(); ++pair) {
        for (const bool isBase : {true, false}) {
            if ((wanted[pair] & (isBase ? kBaseBack : kTargetBack)) != 0) {
                all.push_back(RowOf(pair, isBase));
            }
        }
    }
    return all;
}

std::vector<int> RemoveMarkedRows(std::vector<ListedRow>& rows, const std::vector<char>& marked) {
    std::vector<int> newRow(rows.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Marks {0,1,0} give newRow {0,-1,1} and leave two rows.
        if (marked[i] != 0) {
            continue;
        }
        newRow[i] = static_cast<int>(kept);
        if (kept != i) {
            rows[kept] = std::move(rows[i]);
        }
        ++kept;
    }
    rows.resize(kept);
    return newRow;
}

}  // namespace pairsift
