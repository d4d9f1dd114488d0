#pragma once

#include <QAbstractTableModel>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The found pairs, two rows each: a base row numbered in the first column and a
// target row whose first column is empty. The first column is the user's to edit;
// an empty one marks a target row. Paths are kept as the bytes the search listed,
// once per pair, so a row costs a few dozen bytes beyond its path.
class ResultListModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { NumberColumn = 0, SizeColumn = 1, NameColumn = 2, ColumnCount = 3 };

    // What a batch pass sees of a row.
    struct RowView {
        std::string caption;
        const std::string& path;
        // The other file of the row's pair.
        const std::string& partnerPath;
    };

    explicit ResultListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Appends a base row numbered rows / 2 + 1 and its target row.
    void AddPair(const std::string& basePath, std::uint64_t size, const std::string& targetPath);
    void Clear();
    void RemoveRow(int row);
    // Removes, in one pass, every row for which remove returns true; rows are
    // offered in order.
    void RemoveRowsIf(const std::function<bool(const RowView&)>& remove);

    std::string Caption(int row) const { return CaptionOf(rows_.at(row)); }
    const std::string& Path(int row) const;
    // The size as the "File Size" column shows it: grouped, empty on target rows.
    QString SizeText(int row) const;

  private:
    struct Pair {
        std::string basePath;
        std::string targetPath;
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
    const std::string& PartnerPath(const Row& row) const;

    std::vector<Row> rows_;
    std::vector<Pair> pairs_;
};
