#pragma once

#include <QAbstractTableModel>
#include <QIcon>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/FoundPair.h"
#include "core/ListedFile.h"
#include "deletion/DeletionOutcome.h"
#include "results/PairList.h"

// The found pairs in a list view, two rows each (see PairList): a base row
// numbered in the first column and a target row whose first column is empty. The
// first column is the user's to edit. Kept rows, rows whose file now shares its
// base's data or is its hard link, and lone rows look apart.
class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { NumberColumn = 0, SizeColumn = 1, NameColumn = 2, ColumnCount = 3 };

    using RowKey = pairsift::ListedRowKey;
    using BatchTargets = pairsift::BatchTargets;
    using ListedPair = pairsift::ListedPair;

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
    // Appends the pairs in order as AddPair does, and tells views of them at once
    // (unless deferring): a check hands its pairs over in blocks.
    void AddPairs(std::vector<pairsift::FoundPair> pairs);
    // While deferring, views are told of new rows only at Flush, so a list that
    // grows by thousands of rows between two yields lays itself out once.
    void DeferNewRows(bool defer);
    void Flush();
    // Rows added, shown or not yet.
    int RowsAdded() const { return static_cast<int>(list_.Rows()); }
    void Clear();
    void RemoveRow(int row);
    // Removes the given rows at once; the selection and the current row follow the
    // rows that stay.
    void RemoveRows(const std::vector<int>& rows);

    // Lists the pairs in the order given (see PairList::SortPairs); the selection
    // and the current row follow their rows. Pairs added later take their place in
    // that order, told to views at once.
    void SortPairs(pairsift::PairOrder order);
    pairsift::PairOrder Order() const { return list_.Order(); }
    // The files of the given rows, in row order, with their partners.
    pairsift::ChosenRows Chosen(const std::vector<int>& rows);

    // As PairList's, with every row shown first and views told what changed.
    BatchTargets TargetPairs();
    RowKey KeyOf(int row) const { return list_.KeyOf(static_cast<std::size_t>(row)); }
    // Where the row is listed now; -1 when it no longer is.
    int RowOf(const RowKey& key) const {
        const std::optional<std::size_t> row = list_.RowOf(key);
        return row ? static_cast<int>(*row) : -1;
    }
    void ApplyOutcomes(const std::vector<RowKey>& rows,
                       const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes);
    void BringBack(const std::vector<RowKey>& rows);
    std::vector<ListedPair> ListedPairs() const { return list_.ListedPairs(); }

    std::optional<pairsift::DeletionOutcome> KeptOutcome(int row) const {
        return list_.KeptOutcome(static_cast<std::size_t>(row));
    }
    bool Lone(int row) const { return list_.Lone(static_cast<std::size_t>(row)); }
    std::string Caption(int row) const { return list_.Caption(static_cast<std::size_t>(row)); }
    const pairsift::ListedFile& File(int row) const {
        return list_.File(static_cast<std::size_t>(row));
    }
    const std::string& Path(int row) const { return File(row).path; }
    std::uint64_t Size(int row) const { return list_.Size(static_cast<std::size_t>(row)); }
    // The size as the "File Size" column shows it: grouped, empty on target rows.
    QString SizeText(int row) const;
    std::uint64_t LargestSize() const { return list_.LargestSize(); }

  private:
    QVariant Look(int row, int column, int role) const;
    void AllRowsChanged();
    // Runs change, which moves rows and returns the place each former row has
    // then (-1: removed), as one layout change that the persistent indexes follow.
    void MoveRows(const std::function<std::vector<int>()>& change);
    // Adds pairs to a sorted list: they land among the rows shown.
    void AddSorted(const std::function<void()>& add);

    pairsift::PairList list_;
    int shownRows_ = 0;  // the rows views have been told of
    bool deferred_ = false;
    mutable QIcon keptIcon_;
    mutable QIcon replacedIcon_;
};
