// The found pairs as a front end lists them, and the rules that decide which
// rows a batch touches and which rows come back after an undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/FoundPair.h"
#include "core/ListedFile.h"
#include "deletion/ChosenFiles.h"
#include "deletion/CopyBatch.h"
#include "deletion/DeletionOutcome.h"
#include "results/ListedRow.h"

namespace pairsift {

// A row of a pair list as it is known across changes of the list.
struct ListedRowKey {
    std::uint64_t pair = 0;  // the pair's id
    bool base = false;
};

// The rows a batch applies to, and the pairs it hands the engine, in row order.
struct BatchTargets {
    std::vector<ListedRowKey> rows;
    std::vector<BatchPair> pairs;
};

// A pair listed whole (both rows listed).
struct ListedPair {
    const ListedFile* base;
    const ListedFile* target;
    std::uint64_t size;
    // Why the last batch kept its target, if it did and the row is listed.
    std::optional<DeletionOutcome> kept;
};

// How the pairs are listed: as the check found them, by size (largest or smallest
// first) or by the base file's path. Ties keep the order they were found in.
enum class PairOrder { Found, SizeDescending, SizeAscending, BasePath };

// Chosen rows as the engine takes them: their keys, and each row's file with its
// partner, in row order.
struct ChosenRows {
    std::vector<ListedRowKey> rows;
    std::vector<ChosenFile> files;
};

// What a batch's outcomes did to a pair list; newRow gives each former row's
// place, -1 for a row removed.
struct AppliedOutcomes {
    bool removed = false;
    bool kept = false;
    std::vector<int> newRow;
};

// Two rows a pair (ListedRow): a base row numbered in its caption and a target
// row whose caption is empty; the caption is the user's to edit, and an empty one
// marks a target row. Each pair keeps its two files as the search listed them.
// Each pair has an id of its own, never given to another pair of this list, also
// after Clear: a row is found again by its pair's id and its side, whatever
// happened to the list meanwhile. A target row a batch kept is marked with why; a
// row whose partner row is gone stands alone.
class PairList {
  public:
    // Called just before rows move or come back, while the list is still as it was.
    using BeforeChange = std::function<void()>;

    // Appends a base row numbered rows / 2 + 1 and its target row.
    void AddPair(const ListedFile& base, std::uint64_t size, const ListedFile& target);
    // Appends each pair in order as AddPair does, the room for all of them made at
    // once. A list that cannot take them all keeps those that fit and throws.
    void AddPairs(std::vector<FoundPair> pairs);
    std::size_t Rows() const { return rows_.size(); }
    void Clear();
    // Removes the row; returns its partner row's place if that is listed, as it
    // stands alone now.
    std::optional<std::size_t> RemoveRow(std::size_t row);
    // Removes the given rows (places, in any order) at once, their partner rows
    // left standing alone; returns the place each former row has now, -1 for a row
    // removed.
    std::vector<int> RemoveRows(const std::vector<std::size_t>& rows);

    // The row as it is known across changes of the list, and where it is listed
    // now, if it still is.
    ListedRowKey KeyOf(std::size_t row) const {
        const ListedRow& r = rows_.at(row);
        return ListedRowKey{PairIdOf(r), r.isBase};
    }
    std::optional<std::size_t> RowOf(const ListedRowKey& key) const;
    // Where each row is listed now, -1 for a row no longer listed: one pass over
    // the list for all of them.
    std::vector<int> RowsOf(const std::vector<ListedRowKey>& keys) const;

    // Every row whose caption is empty, as its file and its partner.
    BatchTargets TargetPairs() const;
    // What a batch did, one outcome per row of TargetPairs (none for a row it did
    // not reach): rows whose file went are removed, rows kept are marked with why,
    // rows stopped at are left as they were. Rows no longer listed are passed
    // over; nothing goes by row number.
    AppliedOutcomes ApplyOutcomes(const std::vector<ListedRowKey>& rows,
                                  const std::vector<std::optional<DeletionOutcome>>& outcomes,
                                  const BeforeChange& beforeRemoval = {});
    // Lists again the given rows of pairs still in this list, each next to its
    // partner row where that is listed, else at the end; rows listed already and
    // rows of pairs cleared since are passed over. True if any row came back.
    bool BringBack(const std::vector<ListedRowKey>& rows, const BeforeChange& beforeChange = {});
    // Every pair listed whole, in the order of its first row; a row standing alone
    // is no pair any more.
    std::vector<ListedPair> ListedPairs() const;

    // Lists the pairs in the order given: the rows of a pair stay together, base
    // first, and keep their captions. Pairs added or brought back later take their
    // place in that order. Returns the place each former row has now.
    std::vector<int> SortPairs(PairOrder order);
    PairOrder Order() const { return order_; }

    // The given rows (places in the list, each once) in row order, for a
    // deletion of their files.
    ChosenRows Chosen(std::vector<std::size_t> rows) const;

    std::string Caption(std::size_t row) const { return rows_.at(row).Caption(); }
    void SetCaption(std::size_t row, std::string caption);
    bool IsBase(std::size_t row) const { return rows_.at(row).isBase; }
    const ListedFile& File(std::size_t row) const {
        const ListedRow& r = rows_.at(row);
        return r.isBase ? pairs_[r.pair].base : pairs_[r.pair].target;
    }
    // The size of the row's pair, on either row.
    std::uint64_t Size(std::size_t row) const { return pairs_[rows_.at(row).pair].size; }
    // Why the last batch kept the row's file; nothing if it did not.
    std::optional<DeletionOutcome> KeptOutcome(std::size_t row) const {
        return rows_.at(row).Kept();
    }
    // The row's partner row is no longer listed.
    bool Lone(std::size_t row) const { return pairs_[rows_.at(row).pair].rowsListed < 2; }
    // The largest size listed since the list was last cleared.
    std::uint64_t LargestSize() const { return largestSize_; }

  private:
    struct Pair {
        ListedFile base;
        ListedFile target;
        std::uint64_t size = 0;
        std::uint8_t rowsListed = 2;
    };

    // Throws unless two more rows fit.
    void CheckRoom() const;
    void Append(ListedFile&& base, std::uint64_t size, ListedFile&& target);

    std::uint64_t PairIdOf(const ListedRow& row) const { return firstPairId_ + row.pair; }
    // The pair's place in pairs_, if it is still in this list.
    std::optional<std::size_t> PlaceOf(std::uint64_t pairId) const;

    // Whether the pair at place a comes before the one at place b in order_.
    bool PairBefore(std::uint32_t a, std::uint32_t b) const;
    // Whether row a comes before row b in order_.
    bool Before(const ListedRow& a, const ListedRow& b) const;
    // Puts the rows from the given place on, new ones in the order of their pairs,
    // in their places among those before it, which are in order already.
    void MergeTail(std::size_t from);

    std::vector<ListedRow> rows_;
    std::vector<Pair> pairs_;
    PairOrder order_ = PairOrder::Found;
    std::uint64_t largestSize_ = 0;
    // The id of pairs_[0]; the others follow in order. Moved on by Clear.
    std::uint64_t firstPairId_ = 1;
};

}  // namespace pairsift
