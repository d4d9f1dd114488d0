#include "results/PairList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "results/ListedRowMoves.h"

namespace pairsift {

void PairList::CheckRoom() const {
    // A view counts rows in an int.
    if (pairs_.size() >= std::numeric_limits<std::uint32_t>::max() ||
        rows_.size() + 2 > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("the result list is full");
    }
}

void PairList::Append(ListedFile&& base, std::uint64_t size, ListedFile&& target) {
    // Counted after the base row is appended, so removed rows shift later numbers.
    const std::size_t number = (rows_.size() + 1) / 2 + 1;  // below 2^31: rows are an int
    const auto pair = static_cast<std::uint32_t>(pairs_.size());
    pairs_.push_back(Pair{std::move(base), std::move(target), size});
    largestSize_ = std::max(largestSize_, size);
    rows_.push_back(ListedRow{nullptr, static_cast<std::uint32_t>(number), pair, true});
    rows_.push_back(ListedRow{nullptr, 0, pair, false});
}

void PairList::AddPair(const ListedFile& base, std::uint64_t size, const ListedFile& target) {
    CheckRoom();
    Append(ListedFile(base), size, ListedFile(target));
}

void PairList::AddPairs(std::vector<FoundPair> pairs) {
    // Doubled until it fits, as appending one by one would: many small blocks must
    // not move the whole list each time, and the list takes no more room than it
    // would have pair by pair.
    const auto makeRoom = [](auto& items, std::size_t more) {
        const std::size_t wanted = items.size() + more;
        if (wanted <= items.capacity()) {
            return;
        }
        std::size_t capacity = std::max<std::size_t>(items.capacity(), 1);
        while (capacity < wanted) {
            capacity *= 2;
        }
        items.reserve(capacity);
    };
    // No more than a full list takes: the pairs beyond it only throw.
    const auto room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - rows_.size();
    const std::size_t fitting = std::min(pairs.size(), room / 2);
    makeRoom(pairs_, fitting);
    makeRoom(rows_, 2 * fitting);
    for (FoundPair& found : pairs) {
        CheckRoom();
        Append(std::move(found.base), found.size, std::move(found.target));
    }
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

void PairList::SetCaption(std::size_t row, std::string caption) {
    rows_.at(row).edited = std::make_unique<std::string>(std::move(caption));
}

std::optional<std::size_t> PairList::PlaceOf(std::uint64_t pairId) const {
    if (pairId >= firstPairId_ && pairId - firstPairId_ < pairs_.size()) {
        return pairId - firstPairId_;
    }
    return std::nullopt;
}

std::optional<std::size_t> PairList::RowOf(const ListedRowKey& key) const {
    const std::optional<std::size_t> place = PlaceOf(key.pair);
    if (!place) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].pair == *place && rows_[i].isBase == key.base) {
            return i;
        }
    }
    return std::nullopt;
}

BatchTargets PairList::TargetPairs() const {
    BatchTargets targets;
    for (const ListedRow& row : rows_) {
        if (!row.Caption().empty()) {
            continue;
        }
        const Pair& pair = pairs_[row.pair];
        targets.rows.push_back(ListedRowKey{PairIdOf(row), row.isBase});
        targets.pairs.push_back(BatchPair{row.isBase ? pair.base : pair.target,
                                          row.isBase ? pair.target : pair.base, pair.size});
    }
    return targets;
}

AppliedOutcomes PairList::ApplyOutcomes(const std::vector<ListedRowKey>& rows,
                                        const std::vector<std::optional<DeletionOutcome>>& outcomes,
                                        const BeforeChange& beforeRemoval) {
    // Each listed row's place in outcomes, found through its pair's id.
    std::vector<std::int64_t> outcomeOf(pairs_.size() * 2, -1);
    for (std::size_t i = 0; i < rows.size() && i < outcomes.size(); ++i) {
        const std::optional<std::size_t> place = PlaceOf(rows[i].pair);
        if (outcomes[i] && place) {
            outcomeOf[*place * 2 + (rows[i].base ? 1 : 0)] = static_cast<std::int64_t>(i);
        }
    }
    std::vector<char> marked(rows_.size(), 0);
    AppliedOutcomes applied;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        ListedRow& row = rows_[i];
        const std::int64_t at = outcomeOf[std::size_t{row.pair} * 2 + (row.isBase ? 1 : 0)];
        if (at < 0) {
            continue;
        }
        const DeletionOutcome& outcome = *outcomes[static_cast<std::size_t>(at)];
        if (outcome.Gone()) {
            marked[i] = 1;
            --pairs_[row.pair].rowsListed;
            applied.removed = true;
        } else if (outcome.verdict != DeletionVerdict::Stopped) {
            row.MarkKept(outcome);
            applied.kept = true;
        }
    }
    if (applied.removed) {
        if (beforeRemoval) {
            beforeRemoval();
        }
        applied.newRow = RemoveMarkedRows(rows_, marked);
    }
    return applied;
}

bool PairList::BringBack(const std::vector<ListedRowKey>& keys, const BeforeChange& beforeChange) {
    std::vector<std::uint8_t> wanted(pairs_.size(), 0);
    for (const ListedRowKey& key : keys) {
        if (const std::optional<std::size_t> place = PlaceOf(key.pair)) {
            wanted[*place] |= key.base ? kBaseBack : kTargetBack;
        }
    }
    std::vector<ListedRow> rows = WithRowsBack(rows_, std::move(wanted));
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
    for (const ListedRow& row : rows_) {
        ++pairs_[row.pair].rowsListed;
    }
    return true;
}

std::vector<ListedPair> PairList::ListedPairs() const {
    std::vector<ListedPair> listed;
    // Each pair's place in listed, once its first row came.
    std::vector<std::int64_t> at(pairs_.size(), -1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const ListedRow& row = rows_[i];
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
