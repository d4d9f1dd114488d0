#include "ListCsvSaver.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdint>

#include "KeptReasons.h"
#include "report/PairCsv.h"

ListCsvSaver::ListCsvSaver(const std::vector<pairsift::ListedPair>& pairs) {
    const bool anyKept = std::any_of(pairs.begin(), pairs.end(),
                                     [](const auto& pair) { return pair.kept.has_value(); });
    // A name that is not UTF-8 would make the whole file unreadable to a
    // spreadsheet: such bytes are escaped.
    const pairsift::PairCsv csv(anyKept, pairsift::PairCsv::Paths::Utf8);
    csv.AppendHeader(text_);
    std::uint64_t number = 0;
    for (const pairsift::ListedPair& pair : pairs) {
        const std::string kept = pair.kept ? KeptReason(*pair.kept).toStdString() : std::string();
        csv.AppendRow(text_, {++number, pair.size, pair.base->path, pair.target->path, kept});
    }
}

std::optional<QString> ListCsvSaver::SaveTo(const QString& file) const {
    // Written whole or not at all: a half-written record is worse than none.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text_.data(), static_cast<qint64>(text_.size())) !=
            static_cast<qint64>(text_.size()) ||
        !out.commit()) {
        return out.errorString();
    }
    return std::nullopt;
}
