/*
 * Sums the sizes of the target rows, then walks the rows in order, deleting each target by the
 * rule and dropping the rows whose file was removed, with progress told in bytes.
 */
#include "BatchDeletion.h"

#include "DeletionRule.h"
#include "ResultListModel.h"

BatchDeletion::Tally BatchDeletion::Run(ResultListModel& model, Progress& progress,
                                        pairsift::Disposal disposal) {
    std::uint64_t totalBytes = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.Caption(row).empty()) {
            totalBytes += model.Size(row);
        }
    }
    Tally tally;
    std::uint64_t doneBytes = 0;
    bool canceled = false;
    progress.Report(0, totalBytes);
    model.RemoveRowsIf([&](const ResultListModel::RowView& row) {
        // Once a cancel is seen the flag stays set, so Canceled is not asked again and every later
        // row is kept.
        if (!row.caption.empty() || canceled || (canceled = progress.Canceled())) {
            return false;  // a base row, or not reached before a cancel
        }
        const std::uint64_t before = doneBytes;
        const pairsift::RemovalOutcome outcome = pairsift::DeleteProvenCopy(
            row.file, row.partner,
            [&](std::uint64_t bytes) { progress.Report(before + bytes, totalBytes); }, disposal);
        // A row's full size counts as done whatever its outcome, so the total is reached even
        // where files stay.
        doneBytes = before + row.size;
        progress.Report(doneBytes, totalBytes);
        if (outcome.SystemFailure()) {
            ++tally.failed;
        } else if (outcome.Unproven()) {
            ++tally.unproven;
        }
        return outcome.Removed();
    });
    return tally;
}
