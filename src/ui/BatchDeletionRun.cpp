/*
 * Runs one batch deletion of target copies and keeps what it produced for the caller to read
 * afterwards. Run stores the result, or the exception that ended it. TakeUndo moves the trashed
 * files out to pair them with rows, while Status and Notice build the texts from the counts; Run
 * has already turned those counts into moved_, so the status stays right after TakeUndo.
 */
#include "BatchDeletionRun.h"

#include <utility>

#include "UiFormat.h"
#include "UiTexts.h"

BatchDeletionRun::BatchDeletionRun(pairsift::BatchTargets targets, pairsift::DeletionMode mode)
    : targets_(std::move(targets)), mode_(mode) {}

void BatchDeletionRun::Run(pairsift::BatchProgress& progress, std::stop_token stop) {
    try {
        result_ = pairsift::DeleteTargetCopies(targets_.pairs, mode_, progress, std::move(stop));
    } catch (...) {
        // Kept rather than let out of Run; result_ stays as it was before the call.
        failure_ = std::current_exception();
    }
    // Copies that lay in a Trash already went for good even in the Trash mode: the
    // status must not promise that they can be restored.
    moved_ = mode_ == pairsift::DeletionMode::Trash ? result_.trashed.size() : 0;
}

std::optional<BatchUndo> BatchDeletionRun::TakeUndo() {
    // The k-th file moved is the k-th target deleted under its path (one that lay
    // in a Trash already was removed for good, not moved).
    std::vector<pairsift::TrashedFile> files = std::move(result_.trashed);
    std::vector<pairsift::ListedRowKey> rows;
    // Walks outcomes in target order and matches the next trashed file by its path: with A deleted
    // for good from a Trash and B trashed, files holds B only, A's path differs and is passed
    // over, and B's row is taken.
    for (std::size_t i = 0; i < result_.outcomes.size() && rows.size() < files.size(); ++i) {
        if (result_.outcomes[i] &&
            result_.outcomes[i]->verdict == pairsift::DeletionVerdict::Deleted &&
            targets_.pairs[i].target.path == files[rows.size()].original.path) {
            rows.push_back(targets_.rows[i]);
        }
    }
    // Any count that does not line up gives no undo, rather than one that would put files back
    // against the wrong rows.
    if (mode_ != pairsift::DeletionMode::Trash || files.empty() || rows.size() != files.size()) {
        return std::nullopt;
    }
    return BatchUndo(std::move(files), std::move(rows));
}

bool BatchDeletionRun::KeepsNames() const {
    return mode_ == pairsift::DeletionMode::Share || mode_ == pairsift::DeletionMode::Link;
}

QString BatchDeletionRun::Status() const {
    if (KeepsNames()) {
        return QString::fromUtf8(ui_texts::kBatchDonePrefix) + GroupedNumber(result_.replaced) +
               QString::fromUtf8(ui_texts::kBatchReclaimedInfix) +
               GroupedNumber(result_.reclaimedBytes) +
               QString::fromUtf8(ui_texts::kBatchReclaimedSuffix);
    }
    // With 5 deleted and 3 moved, 2 went for good.
    const std::size_t forGood = result_.deleted - moved_;
    QString status = QString::fromUtf8(ui_texts::kBatchDonePrefix);
    // Moves are told when there were any, or when nothing went for good, so an empty Trash batch
    // still reads as trashed, while one whose files all lay in a Trash already reads as deleted.
    if (mode_ == pairsift::DeletionMode::Trash && (moved_ > 0 || forGood == 0)) {
        status += GroupedNumber(moved_) + QString::fromUtf8(ui_texts::kBatchTrashedSuffix);
        if (forGood > 0) {
            status += QString::fromUtf8(ui_texts::kTrashCopiesPrefix) + GroupedNumber(forGood) +
                      QString::fromUtf8(ui_texts::kTrashCopiesSuffix);
        }
    } else {
        status += GroupedNumber(forGood) + QString::fromUtf8(ui_texts::kBatchDeletedSuffix);
    }
    return status;
}

QString BatchDeletionRun::Notice() const {
    QStringList lines;
    // Each condition adds a line; with none, the notice is empty.
    if (result_.stopped) {
        lines << QString::fromUtf8(KeepsNames() ? ui_texts::kReplaceCancelled
                                                : ui_texts::kBatchCancelled);
    }
    if (result_.interfered) {
        lines << QString::fromUtf8(ui_texts::kBatchInterferedPrefix) +
                     PathText(result_.removedInstead);
    }
    const auto countLine = [](const char* prefix, std::size_t count) {
        return QString::fromUtf8(prefix) + QString::number(count) +
               QString::fromUtf8(ui_texts::kFilesNotDeletedSuffix);
    };
    if (result_.failed > 0) {
        lines << countLine(
            KeepsNames() ? ui_texts::kFilesNotReplacedPrefix : ui_texts::kFilesNotDeletedPrefix,
            result_.failed);
    }
    if (result_.unproven > 0) {
        lines << countLine(ui_texts::kFilesUnprovenPrefix, result_.unproven);
    }
    return lines.join(QLatin1Char('\n'));
}
