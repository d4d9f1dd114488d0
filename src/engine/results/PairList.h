// The found pairs as a front end lists them, and the rules that decide which
// rows a batch touches and which rows come back after an undo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ListedFile.h"
#include "deletion/CopyBatch.h"
#include "deletion/DeletionOutcome.h"

namespace pairsift {

// Two rows a pair: a base row numbered in its caption and a target row whose
// caption is empty; the caption is the user's to edit, and an empty one marks a
// target row. Each pair keeps its two files as the search listed them, once per
// pair, so a row costs a few dozen bytes beyond its path. Each pair has an id of
// its own, never given to another pair of this list, also after Clear: a row is
// found again by its pair's id and its side, whatever happened to the list
// meanwhile. A target row a batch kept is marked with why; a row whose partner
// row is gone stands alone.
class PairList {
  public:
    // A row as it is known across changes of the list.
    struct RowKey {
        std::uint64_t pair = 0;
        bool base = false;
    };
    // The rows a batch applies to, and the pairs it hands the engine, in row order.
    struct BatchTargets {
        std::vector<RowKey> rows;
        std::vector<BatchPair> pairs;
    };
    // A pair listed whole (both rows listed), in the order of its first row.
    struct ListedPair {
        const ListedFile* base;
        const ListedFile* target;
        std::uint64_t size;
        // Why the last batch kept its target, if it did and the row is listed.
        std::optional<DeletionOutcome> kept;
    };
    // What ApplyOutcomes did; newRow gives each former row's place, -1 if removed.
    struct Applied {
        bool removed = false;
        bool kept = false;
        std::vector<int> newRow;
    };
    // Called just before rows move or come back, while the list is still as it was.
    using BeforeChange = std::function<void()>;

    // Appends a base row numbered rows / 2 + 1 and its target row.
    void AddPair(const ListedFile& base, std::uint64_t size, const ListedFile& target);
    std::size_t Rows() const { return rows_.size(); }
    void Clear();
    // Removes the row; returns its partner row's place if that is listed, as it
    // stands alone now.
    std::optional<std::size_t> RemoveRow(std::size_t row);

    // Every row whose caption is empty, as its file and its partner.
    BatchTargets TargetPairs() const;
    // What a batch did, one outcome per row of TargetPairs (none for a row it did
    // not reach): rows whose file went are removed, rows kept are marked with why,
    // rows stopped at are left as they were. Rows no longer listed are passed
    // over; nothing goes by row number.
    Applied ApplyOutcomes(const std::vector<RowKey>& rows,
                          const std::vector<std::optional<DeletionOutcome>>& outcomes,
                          const BeforeChange& beforeRemoval = {});
    // Lists again the given rows of pairs still in this list, each next to its
    // partner row where that is listed, else at the end; rows listed already and
    // rows of pairs cleared since are passed over. True if any row came back.
    bool BringBack(const std::vector<RowKey>& rows, const BeforeChange& beforeChange = {});
    // Every pair listed whole; a row standing alone is no pair any more.
    std::vector<ListedPair> ListedPairs() const;

    std::string Caption(std::size_t row) const { return CaptionOf(rows_.at(row)); }
    void SetCaption(std::size_t row, std::string caption);
    bool IsBase(std::size_t row) const { return rows_.at(row).isBase; }
    const ListedFile& File(std::size_t row) const;
    // The size of the row's pair, on either row.
    std::uint64_t Size(std::size_t row) const { return pairs_[rows_.at(row).pair].size; }
    // Why the last batch kept the row's file; nothing if it did not.
    std::optional<DeletionOutcome> KeptOutcome(std::size_t row) const;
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
    // Only edited rows pay for a caption of their own.
    struct Row {
        std::unique_ptr<std::string> edited;
        std::uint32_t number = 0;  // 0: empty
        std::uint32_t pair = 0;
        bool isBase = false;
        // Why the last batch kept the file (kNotKept: it did not), in the padding.
        std::uint8_t keptVerdict = kNotKept;
        bool keptAboutCopy = false;
        std::int32_t keptError = 0;
    };
    static constexpr std::uint8_t kNotKept = 0xFF;

    static std::string CaptionOf(const Row& row);
    std::uint64_t PairIdOf(const Row& row) const { return firstPairId_ + row.pair; }
    std::vector<int> RemoveMarkedRows(const std::vector<char>& marked);

    std::vector<Row> rows_;
    std::vector<Pair> pairs_;
    std::uint64_t largestSize_ = 0;
    // The id of pairs_[0]; the others follow in order. Moved on by Clear.
    std::uint64_t firstPairId_ = 1;
};

}  // namespace pairsift
