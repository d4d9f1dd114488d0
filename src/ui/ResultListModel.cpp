/*
 * A Qt table model over a PairList: list_ holds the pairs, and shownRows_ counts the rows views
 * have been told of, so the list may hold rows that views do not know yet. Each method that takes
 * or changes row numbers calls Flush first, so views and the list agree before any row is used.
 * Sorting, removing several rows, adding to a sorted list and applying a batch's outcomes each go
 * through one layout change, with persistent indexes moved from each old row to its new one. How a
 * cell looks comes from the row's kept outcome and whether the row is lone.
 */
#include "ResultListModel.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QStyle>

#include <exception>
#include <utility>

#include "KeptReasons.h"
#include "UiFormat.h"
#include "UiTexts.h"

namespace {

// A kept row reads as set aside; a lone row stands out from the pairs around it.
const QColor kKeptText(128, 128, 128);
const QColor kLoneBackground(255, 241, 204);

}  // namespace

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: only the invisible root has rows, and it reports the rows views know, not
    // all rows in the list.
    return parent.isValid() ? 0 : shownRows_;
}

void ResultListModel::DeferNewRows(bool defer) {
    deferred_ = defer;
    // Ending deferral tells views at once of the rows added meanwhile.
    if (!defer) {
        Flush();
    }
}

void ResultListModel::Flush() {
    const auto all = static_cast<int>(list_.Rows());
    if (all == shownRows_) {
        return;
    }
    // New rows are told as one insertion at the end; e.g. shownRows_ 10 and 16 rows in the list
    // insert rows 10 to 15.
    beginInsertRows({}, shownRows_, all - 1);
    shownRows_ = all;
    endInsertRows();
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QString ResultListModel::SizeText(int row) const {
    if (!list_.IsBase(static_cast<std::size_t>(row))) {
        return {};
    }
    return GroupedNumber(Size(row));
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    // Rows added but not yet flushed lie past rowCount and give nothing.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const int row = index.row();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case NumberColumn:
                return QString::fromStdString(Caption(row));
            case SizeColumn:
                return SizeText(row);
            case NameColumn:
                // Paths are held as bytes and decoded as the system encodes file names.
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
    return Look(row, index.column(), role);
}

QVariant ResultListModel::Look(int row, int column, int role) const {
    std::optional<pairsift::DeletionOutcome> kept = KeptOutcome(row);
    // A file that kept its name and gave its space back looks as listed, with
    // its own mark.
    const std::optional<pairsift::DeletionOutcome> replaced =
        kept && kept->Replaced() ? std::exchange(kept, std::nullopt) : std::nullopt;
    const bool lone = Lone(row);
    switch (role) {
        case Qt::ToolTipRole: {
            QStringList lines;
            if (kept || replaced) {
                // The reason and the lone note go one per line; a row with neither has no tooltip.
                lines << KeptReason(kept ? *kept : *replaced);
            }
            if (lone) {
                lines << QString::fromUtf8(ui_texts::kLoneRow);
            }
            return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
        }
        case Qt::ForegroundRole:
            // Only set-aside rows are greyed and italic; replaced rows keep the normal text.
            return kept ? QVariant(kKeptText) : QVariant();
        case Qt::FontRole: {
            if (!kept) {
                return {};
            }
            QFont italic;  // only the style set: the rest comes from the list's font
            italic.setItalic(true);
            return italic;
        }
        case Qt::DecorationRole:
            if (replaced && column == NumberColumn) {
                // Icons are fetched from the style on first use and cached in mutable members,
                // since data is const.
                if (replacedIcon_.isNull()) {
                    replacedIcon_ = QApplication::style()->standardIcon(QStyle::SP_FileLinkIcon);
                }
                return replacedIcon_;
            }
            // Only the number column carries a mark; the other cells of a kept row get no icon.
            if (!kept || column != NumberColumn) {
                return {};
            }
            if (keptIcon_.isNull()) {
                keptIcon_ = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
            }
            return keptIcon_;
        case Qt::BackgroundRole:
            return lone ? QVariant(kLoneBackground) : QVariant();
        default:
            return {};
    }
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
    // Matches setData, which accepts edits to the number column only.
    if (index.isValid() && index.column() == NumberColumn) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ResultListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Edits are refused for other columns, for roles other than EditRole and for rows views have
    // not been told of.
    if (!index.isValid() || index.column() != NumberColumn || role != Qt::EditRole ||
        index.row() >= rowCount()) {
        return false;
    }
    list_.SetCaption(static_cast<std::size_t>(index.row()), value.toString().toStdString());
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void ResultListModel::AddPair(const pairsift::ListedFile& base, std::uint64_t size,
                              const pairsift::ListedFile& target) {
    // In a sorted list new pairs land among existing rows, which an insertion at the end cannot
    // express, so they go through a layout change; in found order they are only appended.
    if (list_.Order() != pairsift::PairOrder::Found) {
        AddSorted([&] { list_.AddPair(base, size, target); });
        return;
    }
    list_.AddPair(base, size, target);
    // While deferring, new rows stay past rowCount until Flush.
    if (!deferred_) {
        Flush();
    }
}

void ResultListModel::AddPairs(std::vector<pairsift::FoundPair> pairs) {
    if (list_.Order() != pairsift::PairOrder::Found) {
        AddSorted([&] { list_.AddPairs(std::move(pairs)); });
        return;
    }
    try {
        list_.AddPairs(std::move(pairs));
    } catch (...) {
        // The pairs that fitted are listed all the same.
        if (!deferred_) {
            Flush();
        }
        throw;
    }
    if (!deferred_) {
        Flush();
    }
}

void ResultListModel::Clear() {
    beginResetModel();
    list_.Clear();
    // Zeroed inside the reset, so views read an empty model when it ends.
    shownRows_ = 0;
    endResetModel();
}

void ResultListModel::RemoveRow(int row) {
    Flush();
    // After Flush every listed row is shown, so this range covers the whole list.
    if (row < 0 || row >= rowCount()) {
        return;
    }
    beginRemoveRows({}, row, row);
    // Removing one row of a pair leaves its partner listed alone; the partner's new place comes
    // back so its lone look can be repainted.
    const std::optional<std::size_t> partner = list_.RemoveRow(static_cast<std::size_t>(row));
    --shownRows_;
    endRemoveRows();
    if (partner) {
        // It stands alone now.
        const int at = static_cast<int>(*partner);
        emit dataChanged(index(at, 0), index(at, ColumnCount - 1));
    }
}

ResultListModel::BatchTargets ResultListModel::TargetPairs() {
    Flush();
    return list_.TargetPairs();
}

void ResultListModel::ApplyOutcomes(
    const std::vector<RowKey>& rows,
    const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes) {
    Flush();
    // One layout change instead of a removal signal per row: a batch may drop
    // every other row of hundreds of thousands. Selection and current row follow
    // their rows through the persistent indexes; nothing is reset.
    const pairsift::AppliedOutcomes applied = list_.ApplyOutcomes(rows, outcomes, [this] {
        // The list calls this itself, just before it moves any row, so views hear of the change
        // while rows still stand where they were.
        emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    });
    // With no row removed, rows keep their places; a repaint is needed only if some were kept.
    if (!applied.removed) {
        if (applied.kept) {
            AllRowsChanged();
        }
        return;
    }
    shownRows_ = static_cast<int>(list_.Rows());
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        // newRow maps each old row to its new one; e.g. {0, -1, 1} sends old row 2 to row 1 and
        // leaves an index on old row 1 invalid.
        const int row = applied.newRow[static_cast<std::size_t>(index.row())];
        after.push_back(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    // Kept rows and rows left alone look different now.
    AllRowsChanged();
}

void ResultListModel::AllRowsChanged() {
    if (shownRows_ > 0) {
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1));
    }
}

void ResultListModel::BringBack(const std::vector<RowKey>& rows) {
    Flush();
    // The list begins the reset through the callback; endResetModel runs only on a true result,
    // with shownRows_ set first so views read the new count.
    if (list_.BringBack(rows, [this] { beginResetModel(); })) {
        shownRows_ = static_cast<int>(list_.Rows());
        endResetModel();
    }
}

void ResultListModel::MoveRows(const std::function<std::vector<int>()>& change) {
    Flush();
    // Announced before change runs, while views still see the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::NoLayoutChangeHint);
    const std::vector<int> newRow = change();
    shownRows_ = static_cast<int>(list_.Rows());
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before) {
        const auto old = static_cast<std::size_t>(index.row());
        // Old rows past the end of newRow count as removed, so a short map never reads past its
        // end.
        const int row = old < newRow.size() ? newRow[old] : -1;
        after.push_back(row < 0 ? QModelIndex() : createIndex(row, index.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::NoLayoutChangeHint);
}

void ResultListModel::AddSorted(const std::function<void()>& add) {
    // The rows shown keep their order among themselves: each moves down by the
    // new rows that land before it, found through the keys of its pair.
    std::exception_ptr failure;
    MoveRows([&] {
        std::vector<pairsift::ListedRowKey> keys;
        keys.reserve(list_.Rows());
        for (std::size_t row = 0; row < list_.Rows(); ++row) {
            // Keys are taken before add because row numbers shift as pairs land among the rows;
            // RowsOf then gives each key's new row for MoveRows.
            keys.push_back(list_.KeyOf(row));
        }
        try {
            add();
        } catch (...) {
            // The pairs that fitted are listed all the same.
            failure = std::current_exception();
        }
        return list_.RowsOf(keys);
    });
    // The failure is thrown again only after MoveRows has ended its layout change, so views are
    // never left mid-change.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void ResultListModel::RemoveRows(const std::vector<int>& rows) {
    Flush();
    std::vector<std::size_t> places;
    for (const int row : rows) {
        // Rows out of range are dropped; if none remain, nothing changes and views are not told.
        if (row >= 0 && row < rowCount()) {
            places.push_back(static_cast<std::size_t>(row));
        }
    }
    if (places.empty()) {
        return;
    }
    MoveRows([&] { return list_.RemoveRows(places); });
    // Rows left alone look different now.
    AllRowsChanged();
}

void ResultListModel::SortPairs(pairsift::PairOrder order) {
    MoveRows([&] { return list_.SortPairs(order); });
}

pairsift::ChosenRows ResultListModel::Chosen(const std::vector<int>& rows) {
    Flush();
    std::vector<std::size_t> places;
    for (const int row : rows) {
        // The same filter as RemoveRows: rows out of range are dropped before the list is asked.
        if (row >= 0 && row < rowCount()) {
            places.push_back(static_cast<std::size_t>(row));
        }
    }
    return list_.Chosen(std::move(places));
}
