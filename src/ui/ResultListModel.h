#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListedFile.h"

// The found pairs, two rows each: a base row numbered in the first column and a
// target row whose first column is empty. The first column is the user's to edit;
// an empty one marks a target row. Each pair keeps its two files as the search
// listed them (path bytes, named folder, identity), once per pair, so a row costs
// a few dozen bytes beyond its path.
class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { NumberColumn = 0, SizeColumn = 1, NameColumn = 2, ColumnCount = 3 };

    // What a batch pass sees of a row.
    struct RowView {
        std::string caption;
        const pairsift::ListedFile& file;
        // The other file of the row's pair.
        const pairsift::ListedFile& partner;
        std::uint64_t size;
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
    // Offers every row in order, then removes at once those for which remove
    // returned true. The list does not change while rows are offered, so remove
    // may let the window answer input; the other rows keep their selection. When
    // remove throws, the rows it chose so far still go, and the rest stay.
    void RemoveRowsIf(const std::function<bool(const RowView&)>& remove);

    std::string Caption(int row) const { return CaptionOf(rows_.at(row)); }
    const pairsift::ListedFile& File(int row) const;
    const std::string& Path(int row) const { return File(row).path; }
    // The size of the row's pair, on either row.
    std::uint64_t Size(int row) const { return pairs_[rows_.at(row).pair].size; }
    // The size as the "File Size" column shows it: grouped, empty on target rows.
    QString SizeText(int row) const;

  private:
    struct Pair {
        pairsift::ListedFile base;
        pairsift::ListedFile target;
        std::uint64_t size = 0;
    };
    // The first column is the pair number on base rows and empty on target rows
    // until the user edits it; only edited rows pay for a text of their own.
    struct Row {
        std::unique_ptr<std::string> edited;
        std::uint32_t number = 0;  // 0: empty
        std::uint32_t pair = 0;
        bool isBase = false;
    };

    static std::string CaptionOf(const Row& row);
    void RemoveMarkedRows(const std::vector<char>& marked);

    std::vector<Row> rows_;
    std::vector<Pair> pairs_;
    int shownRows_ = 0;  // the rows views have been told of
    bool deferred_ = false;
};
