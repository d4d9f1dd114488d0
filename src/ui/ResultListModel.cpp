#include "ResultListModel.h"

#include <QApplication>
#include <QColor>
#include <QFile>
#include <QFont>
#include <QStyle>

#include <limits>
#include <stdexcept>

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
    return Look(row, index.column(), role);
}

QVariant ResultListModel::Look(int row, int column, int role) const {
    const std::optional<pairsift::DeletionOutcome> kept = KeptOutcome(row);
    const bool lone = Lone(row);
    switch (role) {
        case Qt::ToolTipRole: {
            QStringList lines;
            if (kept) {
                lines << KeptReason(*kept);
            }
            if (lone) {
                lines << QString::fromUtf8(ui_texts::kLoneRow);
            }
            return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
        }
        case Qt::ForegroundRole:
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

std::vector<ResultListModel::ListedPair> ResultListModel::ListedPairs() const {
    std::vector<ListedPair> listed;
    // Each pair's place in listed, once its first row came.
    std::vector<std::int64_t> at(pairs_.size(), -1);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const Row& row = rows_[i];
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
            listed[static_cast<std::size_t>(place)].kept = KeptOutcome(static_cast<int>(i));
        }
    }
    return listed;
}

void ResultListModel::BringBack(const std::vector<RowKey>& keys) {
    Flush();
    // What each pair gets back: bit 1 its base row, bit 2 its target row.
    std::vector<std::uint8_t> wanted(pairs_.size(), 0);
    for (const RowKey& key : keys) {
        if (key.pair >= firstPairId_ && key.pair - firstPairId_ < pairs_.size()) {
            wanted[key.pair - firstPairId_] |= key.base ? 1 : 2;
        }
    }
    for (const Row& row : rows_) {
        wanted[row.pair] &= static_cast<std::uint8_t>(row.isBase ? ~1 : ~2);
    }
    const auto rowOf = [](std::uint32_t pair, bool isBase) {
        // A base row gets its pair's number back; it shifts nothing, as a check would.
        return Row{nullptr, isBase ? pair + 1 : 0, pair, isBase};
    };
    std::vector<Row> rows;
    rows.reserve(rows_.size() + keys.size());
    for (Row& row : rows_) {
        std::uint8_t& back = wanted[row.pair];
        if (!row.isBase && (back & 1) != 0) {
            rows.push_back(rowOf(row.pair, true));  // a base row comes before its target
            back &= static_cast<std::uint8_t>(~1);
        }
        const std::uint32_t pair = row.pair;
        const bool isBase = row.isBase;
        rows.push_back(std::move(row));
        if (isBase && (back & 2) != 0) {
            rows.push_back(rowOf(pair, false));
            back &= static_cast<std::uint8_t>(~2);
        }
    }
    for (std::uint32_t pair = 0; pair < wanted.size(); ++pair) {
        for (const bool isBase : {true, false}) {
            if ((wanted[pair] & (isBase ? 1 : 2)) != 0) {
                rows.push_back(rowOf(pair, isBase));
            }
        }
    }
    if (rows.size() == rows_.size()) {
        rows_ = std::move(rows);
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    for (Pair& pair : pairs_) {
        pair.rowsListed = 0;
    }
    for (const Row& row : rows_) {
        ++pairs_[row.pair].rowsListed;
    }
    shownRows_ = static_cast<int>(rows_.size());
    endResetModel();
}

std::optional<pairsift::DeletionOutcome> ResultListModel::KeptOutcome(int row) const {
    const Row& r = rows_.at(row);
    if (r.keptVerdict == kNotKept) {
        return std::nullopt;
    }
    return pairsift::DeletionOutcome{static_cast<pairsift::DeletionVerdict>(r.keptVerdict),
                                     r.keptError, r.keptAboutCopy};
}

bool ResultListModel::Lone(int row) const {
    return pairs_[rows_.at(row).pair].rowsListed < 2;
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
    largestSize_ = std::max(largestSize_, size);
    rows_.push_back(Row{nullptr, static_cast<std::uint32_t>(number), pair, true});
    rows_.push_back(Row{nullptr, 0, pair, false});
    if (!deferred_) {
        Flush();
    }
}

void ResultListModel::Clear() {
    beginResetModel();
    firstPairId_ += pairs_.size();
    largestSize_ = 0;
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
    const std::uint32_t pair = rows_[static_cast<std::size_t>(row)].pair;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    --shownRows_;
    --pairs_[pair].rowsListed;
    endRemoveRows();
    // The rows of a pair are neighbours: the partner, if listed, now stands alone.
    for (const int partner : {row - 1, row}) {
        if (partner >= 0 && partner < shownRows_ &&
            rows_[static_cast<std::size_t>(partner)].pair == pair) {
            emit dataChanged(index(partner, 0), index(partner, ColumnCount - 1));
        }
    }
}

ResultListModel::BatchTargets ResultListModel::TargetPairs() {
    Flush();
    BatchTargets targets;
    for (const Row& row : rows_) {
        if (!CaptionOf(row).empty()) {
            continue;
        }
        const Pair& pair = pairs_[row.pair];
        targets.rows.push_back(RowKey{PairIdOf(row), row.isBase});
        targets.pairs.push_back(pairsift::BatchPair{
            row.isBase ? pair.base : pair.target, row.isBase ? pair.target : pair.base, pair.size});
    }
    return targets;
}

void ResultListModel::ApplyOutcomes(
    const std::vector<RowKey>& rows,
    const std::vector<std::optional<pairsift::DeletionOutcome>>& outcomes) {
    Flush();
    // Each listed row's place in outcomes, found through its pair's id.
    std::vector<std::int64_t> outcomeOf(pairs_.size() * 2, -1);
    for (std::size_t i = 0; i < rows.size() && i < outcomes.size(); ++i) {
        const RowKey& key = rows[i];
        if (outcomes[i] && key.pair >= firstPairId_ && key.pair - firstPairId_ < pairs_.size()) {
            outcomeOf[(key.pair - firstPairId_) * 2 + (key.base ? 1 : 0)] =
                static_cast<std::int64_t>(i);
        }
    }
    std::vector<char> marked(rows_.size(), 0);
    bool anyRemoved = false;
    bool anyKept = false;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        Row& row = rows_[i];
        const std::int64_t at = outcomeOf[std::size_t{row.pair} * 2 + (row.isBase ? 1 : 0)];
        if (at < 0) {
            continue;
        }
        const pairsift::DeletionOutcome& outcome = *outcomes[static_cast<std::size_t>(at)];
        if (outcome.Gone()) {
            marked[i] = 1;
            anyRemoved = true;
        } else if (outcome.verdict != pairsift::DeletionVerdict::Stopped) {
            row.keptVerdict = static_cast<std::uint8_t>(outcome.verdict);
            row.keptError = outcome.error;
            row.keptAboutCopy = outcome.aboutCopy;
            anyKept = true;
        }
    }
    if (anyRemoved) {
        RemoveMarkedRows(marked);
    } else if (anyKept && shownRows_ > 0) {
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1));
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
            --pairs_[rows_[i].pair].rowsListed;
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
    // Kept rows and rows left alone look different now.
    if (shownRows_ > 0) {
        emit dataChanged(index(0, 0), index(shownRows_ - 1, ColumnCount - 1));
    }
}
