#include "ResultListModel.h"

#include <QFile>

#include <exception>
#include <limits>
#include <stdexcept>

#include "UiFormat.h"

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : shownRows_;
}

void ResultListModel::DeferNewRows(bool defer) {
    deferred_ = defer;
    if (!defer) {
        Flush();
    }
}

void ResultListModel::Flush() {
    const auto all = static_cast<int>(rows_.size());
    if (all == shownRows_) {
        return;
    }
    beginInsertRows({}, shownRows_, all - 1);
    shownRows_ = all;
    endInsertRows();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const pairsift::ListedFile& ResultListModel::File(int row) const {
    const Row& r = rows_.at(row);
    const Pair& p = pairs_[r.pair];
    return r.isBase ? p.base : p.target;
}

std::string ResultListModel::CaptionOf(const Row& row) {
    if (row.edited) {
        return *row.edited;
    }
    return row.number == 0 ? std::string() : std::to_string(row.number);
}

QString ResultListModel::SizeText(int row) const {
    const Row& r = rows_.at(row);
    if (!r.isBase) {
        return {};
    }
    return GroupedNumber(pairs_[r.pair].size);
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case NumberColumn:
                return QString::fromStdString(CaptionOf(rows_[row]));
            case SizeColumn:
                return SizeText(row);
            case NameColumn:
                return QFile::decodeName(QByteArray::fromStdString(Path(row)));
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal =
            index.column() == SizeColumn ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        switch (section) {
            case NumberColumn:
                return QStringLiteral("#No");
            case SizeColumn:
                return QStringLiteral("File Size");
            case NameColumn:
                return QStringLiteral("File Name");
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment horizontal = section == SizeColumn ? Qt::AlignRight : Qt::AlignLeft;
        return QVariant::fromValue(horizontal | Qt::AlignVCenter);
    }
    return {};
}

Qt::ItemFlags ResultListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == NumberColumn) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.column() != NumberColumn || role != Qt::EditRole ||
        index.row() >= rowCount()) {
        return false;
    }
    rows_[index.row()].edited = std::make_unique<std::string>(value.toString().toStdString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ResultListModel::AddPair(const pairsift::ListedFile& base, std::uint64_t size,
                              const pairsift::ListedFile& target) {
    if (pairs_.size() >= std::numeric_limits<std::uint32_t>::max() ||
        rows_.size() + 2 > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("the result list is full");
    }
    // Counted after the base row is appended, so removed rows shift later numbers.
    const std::size_t number = (rows_.size() + 1) / 2 + 1;  // below 2^31: rows are an int
    const auto pair = static_cast<std::uint32_t>(pairs_.size());
    pairs_.push_back(Pair{base, target, size});
    rows_.push_back(Row{nullptr, static_cast<std::uint32_t>(number), pair, true});
    rows_.push_back(Row{nullptr, 0, pair, false});
    if (!deferred_) {
        Flush();
    }
}

void ResultListModel::Clear() {
    beginResetModel();
    shownRows_ = 0;
    rows_.clear();
    rows_.shrink_to_fit();
    pairs_.clear();
    pairs_.shrink_to_fit();
    endResetModel();
}

void ResultListModel::RemoveRow(int row) {
    Flush();
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    --shownRows_;
    endRemoveRows();
}

void ResultListModel::RemoveRowsIf(const std::function<bool(const RowView&)>& remove) {
    Flush();
    std::vector<char> marked(rows_.size(), 0);
    std::exception_ptr failure;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
        const Pair& pair = pairs_[row.pair];
        try {
            marked[i] = remove(RowView{CaptionOf(row), row.isBase ? pair.base : pair.target,
                                       row.isBase ? pair.target : pair.base, pair.size})
                            ? 1
                            : 0;
        } catch (...) {
            failure = std::current_exception();
            break;
        }
    }
    RemoveMarkedRows(marked);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ResultListModel::RemoveMarkedRows(const std::vector<char>& marked) {
    // One layout change instead of a removal signal per row: a batch may drop
    // every other row of hundreds of thousands. Selection and current row follow
    // their rows through the persistent indexes; nothing is reset.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    std::vector<int> newRow(rows_.size(), -1);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (marked[i] != 0) {
            continue;
        }
        newRow[i] = static_cast<int>(kept);
        if (kept != i) {
            rows_[kept] = std::move(rows_[i]);
        }
        ++kept;
    }
    rows_.resize(kept);
    shownRows_ = static_cast<int>(kept);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const int row = newRow[static_cast<std::size_t>(index.row())];
        after.push_back(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}
