/*
 * Throttles a batch's byte figures into calls posted to the progress window, and stores each
 * pair's outcome by its index, to be read after the batch ends.
 */
#include "QueuedBatchProgress.h"

#include <utility>

#include "BatchDeletionDialog.h"

QueuedBatchProgress::QueuedBatchProgress(std::shared_ptr<WindowLink> link,
                                         BatchDeletionDialog& window)
    : link_(std::move(link)), window_(window) {}

void QueuedBatchProgress::Report(std::uint64_t doneBytes, std::uint64_t totalBytes) {
    const auto now = std::chrono::steady_clock::now();
    // Figures within kSendInterval of the last sent are dropped, unless done has reached total, so
    // the bar ends full.
    if (now - lastSent_ < kSendInterval && doneBytes < totalBytes) {
        return;
    }
    lastSent_ = now;
    link_->Post(
        [&window = window_, doneBytes, totalBytes] { window.Report(doneBytes, totalBytes); });
}

void QueuedBatchProgress::PairDone(std::size_t index, const pairsift::DeletionOutcome& outcome) {
    if (outcomes_.size() <= index) {
        // Grows to fit the index, leaving skipped places empty.
        outcomes_.resize(index + 1);
    }
    outcomes_[index] = outcome;
}
