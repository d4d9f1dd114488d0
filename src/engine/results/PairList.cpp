/*
 * Keeps the found pairs in pairs_, each with its two files, its size and a count of its listed
 * rows. The listed rows are kept in rows_, each pointing to its pair by place. A pair's id is
 * firstPairId_ plus its place, and Clear moves firstPairId_ on, so keys taken before no longer
 * resolve through PlaceOf. While order_ is not Found, AddPair, AddPairs and BringBack put new rows
 * into their sorted places through MergeTail or a stable sort. Removals lower rowsListed and
 * BringBack recounts it, so Lone and ListedPairs can tell which partners are gone.
 */
#include "results/PairList.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

#include "results/ListedRowMoves.h"

namespace pairsift {

// Pair places are held as uint32 and row places must fit an int, so the list counts as full one
// step before either limit.
void PairList::CheckRoom() const {
    // A view counts rows in an int.
    if (pairs_.size() >= std::numeric_limits<std::uint32_t>::max() ||
        rows_.size() + 2 > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("the result list is full");
    }
}

// With 4 rows listed, the new base row is numbered (4 + 1) / 2 + 1 = 3; after removals, 3 rows
// still give 3 and 2 rows give 2.
void PairList::Append(ListedFile&& base, std::uint64_t size, ListedFile&& target) {
    // Counted after the base row is appended, so removed rows shift later numbers.
    const std::size_t number = (rows_.size() + 1) / 2 + 1;  // below 2^31: rows are an int
    const auto pair = static_cast<std::uint32_t>(pairs_.size());
    // rowsListed starts at 2, matching the two rows pushed below.
    pairs_.push_back(Pair{std::move(base), std::move(target), size});
    largestSize_ = std::max(largestSize_, size);
    rows_.push_back(ListedRow{nullptr, static_cast<std::uint32_t>(number), pair, true});
    rows_.push_back(ListedRow{nullptr, 0, pair, false});
}

void PairList::AddPair(const ListedFile& base, std::uint64_t size, const ListedFile& target) {
    CheckRoom();
    const std::size_t from = rows_.size();
    // Copies the files; MergeTail then moves the two new rows into place if the list is sorted.
    Append(ListedFile(base), size, ListedFile(target));
    MergeTail(from);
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
        // A capacity of 3 that must reach 10 grows 3, 6, 12; an empty vector starts from 1.
        std::size_t capacity = std::max<std::size_t>(items.capacity(), 1);
        while (capacity < wanted) {
            capacity *= 2;
        }
        items.reserve(capacity);
    };
    // No more than a full list takes: the pairs beyond it only throw.
    const auto room = static_cast<std::size_t>(std::numeric_limits<int>::max()) - rows_.size();
    // Room is reserved only for the pairs that fit; past room / 2, CheckRoom throws.
    const std::size_t fitting = std::min(pairs.size(), room / 2);
    makeRoom(pairs_, fitting);
    makeRoom(rows_, 2 * fitting);
    const std::size_t from = rows_.size();
    try {
        for (FoundPair& found : pairs) {
            CheckRoom();
            Append(std::move(found.base), found.size, std::move(found.target));
        }
    } catch (...) {
        // The pairs appended before the throw are kept and merged into order before the error goes
        // on.
        MergeTail(from);
        throw;
    }
    MergeTail(from);
}

void PairList::Clear() {
    // A new list is listed as found until the user sorts it again.
    order_ = PairOrder::Found;
    // Ten pairs starting at id 1 move the first id to 11, so a key for id 5 finds no place
    // afterwards.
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

std::vector<int> PairList::RemoveRows(const std::vector<std::size_t>& rows) {
    std::vector<char> marked(rows_.size(), 0);
    for (const std::size_t row : rows) {
        // Places past the end and repeated places are skipped, so rowsListed drops once per
        // removed row.
        if (row < rows_.size() && marked[row] == 0) {
            marked[row] = 1;
            --pairs_[rows_[row].pair].rowsListed;
        }
    }
    return RemoveMarkedRows(rows_, marked);
}

void PairList::SetCaption(std::size_t row, std::string caption) {
    // An edited caption steers TargetPairs: a base row cleared to an empty text counts as a
    // target, and a target row given text does not.
    rows_.at(row).edited = std::make_unique<std::string>(std::move(caption));
}

std::optional<std::size_t> PairList::PlaceOf(std::uint64_t pairId) const {
    // The lower bound is tested first, so the subtraction cannot wrap.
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
    // A linear scan; RowsOf answers many keys in one pass.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].pair == *place && rows_[i].isBase == key.base) {
            return i;
        }
    }
    return std::nullopt;
}

std::vector<int> PairList::RowsOf(const std::vector<ListedRowKey>& keys) const {
    // Each listed row by its pair's place and side.
    std::vector<int> at(pairs_.size() * 2, -1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Slot pair * 2 + side: pair 3's base row goes to slot 7 and its target row to slot 6.
        at[std::size_t{rows_[i].pair} * 2 + (rows_[i].isBase ? 1 : 0)] = static_cast<int>(i);
    }
    std::vector<int> rows;
    rows.reserve(keys.size());
    for (const ListedRowKey& key : keys) {
        const std::optional<std::size_t> place = PlaceOf(key.pair);
        // Keys of pairs cleared since, or of rows not listed, give -1.
        rows.push_back(place ? at[*place * 2 + (key.base ? 1 : 0)] : -1);
    }
    return rows;
}

BatchTargets PairList::TargetPairs() const {
    BatchTargets targets;
    for (const ListedRow& row : rows_) {
        // Rows are picked by caption rather than by isBase; see SetCaption.
        if (!row.Caption().empty()) {
            continue;
        }
        const Pair& pair = pairs_[row.pair];
        targets.rows.push_back(ListedRowKey{PairIdOf(row), row.isBase});
        // Each batch pair names the row's own file first and its partner second, both taken from
        // the pair whether or not the partner is listed.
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
    // Rows and outcomes are read in step up to the shorter of the two. A key given twice keeps its
    // later outcome, and keys without an outcome or belonging to cleared pairs are left out.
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
        // Gone rows are marked and uncounted now but removed only after beforeRemoval runs, so the
        // callback still sees the old list.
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
    // WithRowsBack moves every row out of rows_, so rows_ must be assigned back on both paths
    // below.
    std::vector<ListedRow> rows = WithRowsBack(rows_, std::move(wanted));
    // Equal sizes mean nothing came back, and beforeChange is not called.
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        return false;
    }
    if (beforeChange) {
        beforeChange();
    }
    rows_ = std::move(rows);
    if (order_ != PairOrder::Found) {
        // Rows back at the end go to their places; the rest are in order.
        std::stable_sort(rows_.begin(), rows_.end(),
                         [this](const ListedRow& a, const ListedRow& b) { return Before(a, b); });
    }
    // rowsListed is recounted from the rows rather than adjusted, so keys for rows that were
    // already listed change nothing.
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
            // The pointers lead into pairs_ and stay valid only until pairs_ next grows or is
            // cleared.
            listed.push_back(ListedPair{&pair.base, &pair.target, pair.size, std::nullopt});
        }
        if (!row.isBase) {
            // Only the target row's kept mark is reported.
            listed[static_cast<std::size_t>(place)].kept = KeptOutcome(i);
        }
    }
    return listed;
}

bool PairList::PairBefore(std::uint32_t a, std::uint32_t b) const {
    const Pair& x = pairs_[a];
    const Pair& y = pairs_[b];
    switch (order_) {
        case PairOrder::Found:
            break;
        case PairOrder::SizeDescending:
            if (x.size != y.size) {
                return x.size > y.size;
            }
            break;
        case PairOrder::SizeAscending:
            if (x.size != y.size) {
                return x.size < y.size;
            }
            break;
        case PairOrder::BasePath:
            if (const int c = x.base.path.compare(y.base.path); c != 0) {
                return c < 0;
            }
            break;
    }
    // Ties fall back to the pair's place, which is the order found, so no two pairs compare equal.
    return a < b;
}

bool PairList::Before(const ListedRow& a, const ListedRow& b) const {
    if (a.pair != b.pair) {
        return PairBefore(a.pair, b.pair);
    }
    return a.isBase && !b.isBase;
}

void PairList::MergeTail(std::size_t from) {
    // In Found order, appended pairs have the highest places and are already in order.
    if (order_ == PairOrder::Found || from >= rows_.size()) {
        return;
    }
    const auto before = [this](const ListedRow& a, const ListedRow& b) { return Before(a, b); };
    const auto mid = rows_.begin() + static_cast<std::ptrdiff_t>(from);
    // inplace_merge needs both halves sorted, so the tail is sorted first.
    std::sort(mid, rows_.end(), before);
    std::inplace_merge(rows_.begin(), mid, rows_.end(), before);
}

std::vector<int> PairList::SortPairs(PairOrder order) {
    order_ = order;
    // Each pair's rank in the new order, then the rows by rank: a pair's key is
    // compared once per comparison of pairs, not once per row.
    std::vector<std::uint32_t> pairsInOrder(pairs_.size());
    for (std::uint32_t i = 0; i < pairsInOrder.size(); ++i) {
        pairsInOrder[i] = i;
    }
    std::sort(pairsInOrder.begin(), pairsInOrder.end(),
              [this](std::uint32_t a, std::uint32_t b) { return PairBefore(a, b); });
    std::vector<std::uint32_t> rank(pairs_.size());
    for (std::uint32_t i = 0; i < pairsInOrder.size(); ++i) {
        rank[pairsInOrder[i]] = i;
    }
    // A row's place: its pair's rank, then base before target.
    std::vector<std::uint64_t> place(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // A pair of rank 2 gives its base row place 4 and its target row place 5; a lone row keeps
        // its pair's rank.
        place[i] = (std::uint64_t{rank[rows_[i].pair]} << 1) | (rows_[i].isBase ? 0 : 1);
    }
    std::vector<std::uint32_t> byPlace(rows_.size());
    for (std::uint32_t i = 0; i < byPlace.size(); ++i) {
        byPlace[i] = i;
    }
    std::sort(byPlace.begin(), byPlace.end(),
              [&](std::uint32_t a, std::uint32_t b) { return place[a] < place[b]; });
    std::vector<ListedRow> sorted;
    sorted.reserve(rows_.size());
    std::vector<int> newRow(rows_.size());
    for (std::size_t i = 0; i < byPlace.size(); ++i) {
        // byPlace[i] is the old place of the row now at i, so newRow maps each old place to its
        // new one.
        newRow[byPlace[i]] = static_cast<int>(i);
        sorted.push_back(std::move(rows_[byPlace[i]]));
    }
    rows_ = std::move(sorted);
    return newRow;
}

ChosenRows PairList::Chosen(std::vector<std::size_t> rows) const {
    // Sorting and deduplicating accept repeats and any order; at throws for a place past the end.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    ChosenRows chosen;
    for (const std::size_t at : rows) {
        const ListedRow& row = rows_.at(at);
        const Pair& pair = pairs_[row.pair];
        chosen.rows.push_back(ListedRowKey{PairIdOf(row), row.isBase});
        // Each chosen file comes first and its partner second, as in TargetPairs.
        chosen.files.push_back(row.isBase ? ChosenFile{pair.base, pair.target}
                                          : ChosenFile{pair.target, pair.base});
    }
    return chosen;
}

}  // namespace pairsift
