/*
 * Puts back what a Trash batch moved and turns the outcomes into the window's texts. Run fills the
 * rows put back and the lines for files left behind; Status and Notice only read those, so they
 * say something only after Run.
 */
#include "BatchUndo.h"

#include <utility>

#include "KeptReasons.h"
#include "UiFormat.h"
#include "UiTexts.h"
#include "trash/RestoreFromTrash.h"

BatchUndo::BatchUndo(std::vector<pairsift::TrashedFile> files,
                     std::vector<pairsift::ListedRowKey> rows)
    : files_(std::move(files)), rows_(std::move(rows)) {}

void BatchUndo::Run(std::stop_token stop) {
    const std::vector<pairsift::RestoreOutcome> outcomes =
        pairsift::RestoreFromTrash(files_, std::move(stop));
    // The loop goes by the outcomes and indexes files_ and rows_ with the same i, so it relies on
    // files[k] having been listed in rows[k].
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const pairsift::RestoreOutcome& outcome = outcomes[i];
        if (outcome.verdict == pairsift::RestoreVerdict::Restored) {
            back_.push_back(rows_[i]);
            continue;
        }
        left_ << PathText(files_[i].original.path) + QStringLiteral(": ") +
                     NotRestoredReason(outcome);
    }
}

QString BatchUndo::Status() const {
    return QString::fromUtf8(ui_texts::kBatchDonePrefix) + GroupedNumber(back_.size()) +
           QString::fromUtf8(ui_texts::kUndoneSuffix);
}

QString BatchUndo::Notice() const {
    if (left_.isEmpty()) {
        return {};
    }
    QStringList lines = left_;
    // The header counts the files left, one line each below it. Example: five trashed and two not
    // restored gives a header with 2, then two path lines.
    lines.prepend(QString::fromUtf8(ui_texts::kNotUndonePrefix) + QString::number(left_.size()) +
                  QString::fromUtf8(ui_texts::kFilesNotDeletedSuffix));
    return lines.join(QLatin1Char('\n'));
}
