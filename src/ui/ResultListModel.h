#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/ListedFile.h"
#include "deletion/CopyBatch.h"
#include "deletion/DeletionRule.h"

// The found pairs, two rows each: a base row numbered in the first column and a
// target row whose first column is empty. The first column is the user's to edit;
// an empty one marks a target row. Each pair keeps its two files as the search
// listed them (path bytes, named folder, identity), once per pair, so a row costs
// a few dozen bytes beyond its path. Each pair has an id of its own, never given
// to another pair of this list, also after Clear: a row is found again by its
// pair's id and its side, whatever happened to the list meanwhile.
// A target row a batch kept is marked with why; a row whose partner row is gone
// stands alone, and both show it.
class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { NumberColumn = 0, SizeColumn = 1, NameColumn = 2, ColumnCount = 3 };

    // A row as it is known across changes of the list.
    struct RowKey {
        std::uint64_t pair = 0;
        bool base = false;
    };
    // The rows a batch applies to, and the pairs it hands the engine, in row order.
    struct BatchTargets {
        std::vector<RowKey> rows;
        std::vector<pairsift::BatchPair> pairs;
    };

    explicit ResultListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Appends a base row numbered rows / 2 + 1 and its target row.
    void AddPair(const pairsift::ListedFile& base, std::uint64_t size,
                 const pairsift::ListedFile& target);
    // While deferring, views are told of new rows only at Flush, so a list that
    // grows by thousands of rows between two yields lays itself out once.
    void DeferNewRows(bool defer);
    void Flush();
    // Rows added, shown or not yet.
    int RowsAdded() const { return static_cast<int>(rows_.size()); }
    void Clear();
    void RemoveRow(int row);

    // Every row whose first column is empty, as its file and its partner.
    BatchTargets TargetPairs();
    // What a batch did, one outcome per row of TargetPairs (none for a row it did
    // not reach): rows whose file went are removed at once, rows kept are marked
    // with why, rows stopped at are left as they were. Rows no longer listed are
    // passed over; nothing goes by row number.
    void ApplyOutcomes(const std::vector<RowKey>& rows,
                       const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes);

    // A pair the list shows whole (both rows listed), in the order of its first row.
    struct ListedPair {
        const pairsift::ListedFile* base;
        const pairsift::ListedFile* target;
        std::uint64_t size;
        // Why the last batch kept its target, if it did and the row is listed.
        std::optional<pairsift::DeletionOutcome> kept;
    };
    // Every pair listed whole; a row standing alone is no pair any more.
    std::vector<ListedPair> ListedPairs() const;
    // Lists again the given rows of pairs still in this list, each next to its
    // partner row where that is listed, else at the end; rows listed already and
    // rows of pairs cleared since are passed over.
    void BringBack(const std::vector<RowKey>& rows);
    // Why the last batch kept the row's file; nothing if it did not.
    std::optional<pairsift::DeletionOutcome> KeptOutcome(int row) const;
    // The row's partner row is no longer listed.
    bool Lone(int row) const;

    std::string Caption(int row) const { return CaptionOf(rows_.at(row)); }
    const pairsift::ListedFile& File(int row) const;
    const std::string& Path(int row) const { return File(row).path; }
    // The size of the row's pair, on either row.
    std::uint64_t Size(int row) const { return pairs_[rows_.at(row).pair].size; }
    // The size as the "File Size" column shows it: grouped, empty on target rows.
    QString SizeText(int row) const;
    // The largest size listed since the list was last cleared.
    std::uint64_t LargestSize() const { return largestSize_; }

  private:
    struct Pair {
        pairsift::ListedFile base;
        pairsift::ListedFile target;
        std::uint64_t size = 0;
        std::uint8_t rowsListed = 2;
    };
    // The first column is the pair number on base rows and empty on target rows
    // until the user edits it; only edited rows pay for a text of their own.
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
    std::uint64_t largestSize_ = 0;
    static constexpr std::uint8_t kNotKept = 0xFF;

    static std::string CaptionOf(const Row& row);
    void RemoveMarkedRows(const std::vector<char>& marked);
    std::uint64_t PairIdOf(const Row& row) const { return firstPairId_ + row.pair; }
    QVariant Look(int row, int column, int role) const;

    std::vector<Row> rows_;
    std::vector<Pair> pairs_;
    int shownRows_ = 0;  // the rows views have been told of
    bool deferred_ = false;
    // The id of pairs_[0]; the others follow in order. Moved on by Clear.
    std::uint64_t firstPairId_ = 1;
    mutable QIcon keptIcon_;
};
