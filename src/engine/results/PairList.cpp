#include "results/PairList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace pairsift {

void PairList::AddPair(const ListedFile& base, std::uint64_t size, const ListedFile& target) {
    // A view counts rows in an int.
    if (pairs_.size() >= std::numeric_limits<std::uint32_t>::max() ||
        rows_.size() + 2 > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("the result list is full");
    }
    // Counted after the base row is appended, so removed rows shift later numbers.
    const std::size_t number = (rows_.size() + 1) / 2 + 1;  // below 2^31: rows are an int
    const auto pair = static_cast<std::uint32_t>(pairs_.size());
    pairs_.push_back(Pair{base, target, size});
    largestSize_ = std::max(largestSize_, size);
    rows_.push_back(Row{nullptr, static_cast<std::uint32_t>(number), pair, true});
    rows_.push_back(Row{nullptr, 0, pair, false});
}

void PairList::Clear() {
    firstPairId_ += pairs_.size();
    largestSize_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    pairs_.clear();
    pairs_.shrink_to_fit();
}

std::optional<std::size_t> PairList::RemoveRow(std::size_t row) {
    const std::uint32_t pair = rows_.at(row).pair;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    --pairs_[pair].rowsListed;
    // The rows of a pair are neighbours.
    for (const std::size_t partner : {row - 1, row}) {
        if (partner < rows_.size() && rows_[partner].pair == pair) {
            return partner;
        }
    }
    return std::nullopt;
}

std::string PairList::CaptionOf(const Row& row) {
    if (row.edited) {
        return *row.edited;
    }
    return row.number == 0 ? std::string() : std::to_string(row.number);
}

void PairList::SetCaption(std::size_t row, std::string caption) {
    rows_.at(row).edited = std::make_unique<std::string>(std::move(caption));
}

const ListedFile& PairList::File(std::size_t row) const {
    const Row& r = rows_.at(row);
    const Pair& p = pairs_[r.pair];
    return r.isBase ? p.base : p.target;
}

std::optional<DeletionOutcome> PairList::KeptOutcome(std::size_t row) const {
    const Row& r = rows_.at(row);
    if (r.keptVerdict == kNotKept) {
        return std::nullopt;
    }
    return DeletionOutcome{static_cast<DeletionVerdict>(r.keptVerdict), r.keptError,
                           r.keptAboutCopy};
}

PairList::BatchTargets PairList::TargetPairs() const {
    BatchTargets targets;
    for (const Row& row : rows_) {
        if (!CaptionOf(row).empty()) {
            continue;
        }
        const Pair& pair = pairs_[row.pair];
        targets.rows.push_back(RowKey{PairIdOf(row), row.isBase});
        targets.pairs.push_back(BatchPair{row.isBase ? pair.base : pair.target,
                                          row.isBase ? pair.target : pair.base, pair.size});
    }
    return targets;
}

PairList::Applied PairList::ApplyOutcomes(
    const std::vector<RowKey>& rows, const std::vector<std::optional<DeletionOutcome>>& outcomes,
    const BeforeChange& beforeRemoval) {
    // Each listed row's place in outcomes, found through its pair's id.
    std::vector<std::int64_t> outcomeOf(pairs_.size() * 2, -1);
    for (std::size_t i = 0; i < rows.size() && i < outcomes.size(); ++i) {
        const RowKey& key = rows[i];
        if (outcomes[i] && key.pair >= firstPairId_ && key.pair - firstPairId_ < pairs_.size()) {
            outcomeOf[(key.pair - firstPairId_) * 2 + (key.base ? 1 : 0)] =
                static_cast<std::int64_t>(i);
        }
    }
    std::vector<char> marked(rows_.size(), 0);
    Applied applied;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const std::int64_t at = outcomeOf[std::size_t{row.pair} * 2 + (row.isBase ? 1 : 0)];
        if (at < 0) {
            continue;
        }
        const DeletionOutcome& outcome = *outcomes[static_cast<std::size_t>(at)];
        if (outcome.Gone()) {
            marked[i] = 1;
            applied.removed = true;
        } else if (outcome.verdict != DeletionVerdict::Stopped) {
            row.keptVerdict = static_cast<std::uint8_t>(outcome.verdict);
            row.keptError = outcome.error;
            row.keptAboutCopy = outcome.aboutCopy;
            applied.kept = true;
        }
    }
    if (applied.removed) {
        if (beforeRemoval) {
            beforeRemoval();
        }
        applied.newRow = RemoveMarkedRows(marked);
    }
    return applied;
}

std::vector<int> PairList::RemoveMarkedRows(const std::vector<char>& marked) {
    std::vector<int> newRow(rows_.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (marked[i] != 0) {
            --pairs_[rows_[i].pair].rowsListed;
            continue;
        }
        newRow[i] = static_cast<int>(kept);
        if (kept != i) {
            rows_[kept] = std::move(rows_[i]);
        }
        ++kept;
    }
    rows_.resize(kept);
    return newRow;
}

bool PairList::BringBack(const std::vector<RowKey>& keys, const BeforeChange& beforeChange) {
    // What each pair gets back: bit 1 its base row, bit 2 its target row.
    std::vector<std::uint8_t> wanted(pairs_.size(), 0);
    for (const RowKey& key : keys) {
        if (key.pair >= firstPairId_ && key.pair - firstPairId_ < pairs_.size()) {
            wanted[key.pair - firstPairId_] |= key.base ? 1 : 2;
        }
    }
    for (const Row& row : rows_) {
        wanted[row.pair] &= static_cast<std::uint8_t>(row.isBase ? ~1 : ~2);
    }
    const auto rowOf = [](std::uint32_t pair, bool isBase) {
        // A base row gets its pair's number back; it shifts nothing, as a check would.
        return Row{nullptr, isBase ? pair + 1 : 0, pair, isBase};
    };
    std::vector<Row> rows;
    rows.reserve(rows_.size() + keys.size());
    for (Row& row : rows_) {
        std::uint8_t& back = wanted[row.pair];
        if (!row.isBase && (back & 1) != 0) {
            rows.push_back(rowOf(row.pair, true));  // a base row comes before its target
            back &= static_cast<std::uint8_t>(~1);
        }
        const std::uint32_t pair = row.pair;
        const bool isBase = row.isBase;
        rows.push_back(std::move(row));
        if (isBase && (back & 2) != 0) {
            rows.push_back(rowOf(pair, false));
            back &= static_cast<std::uint8_t>(~2);
        }
    }
    for (std::uint32_t pair = 0; pair < wanted.size(); ++pair) {
        for (const bool isBase : {true, false}) {
            if ((wanted[pair] & (isBase ? 1 : 2)) != 0) {
                rows.push_back(rowOf(pair, isBase));
            }
        }
    }
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        return false;
    }
    if (beforeChange) {
        beforeChange();
    }
    rows_ = std::move(rows);
    for (Pair& pair : pairs_) {
        pair.rowsListed = 0;
    }
    for (const Row& row : rows_) {
        ++pairs_[row.pair].rowsListed;
    }
    return true;
}

std::vector<PairList::ListedPair> PairList::ListedPairs() const {
    std::vector<ListedPair> listed;
    // Each pair's place in listed, once its first row came.
    std::vector<std::int64_t> at(pairs_.size(), -1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        if (pairs_[row.pair].rowsListed < 2) {
            continue;
        }
        std::int64_t& place = at[row.pair];
        if (place < 0) {
            const Pair& pair = pairs_[row.pair];
            place = static_cast<std::int64_t>(listed.size());
            listed.push_back(ListedPair{&pair.base, &pair.target, pair.size, std::nullopt});
        }
        if (!row.isBase) {
            listed[static_cast<std::size_t>(place)].kept = KeptOutcome(i);
        }
    }
    return listed;
}

}  // namespace pairsift
