#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "WindowLink.h"
#include "deletion/CopyBatch.h"

class BatchDeletionDialog;

// A batch's progress on the batch's own thread: the bar's figures go to the
// progress window as queued calls, a few dozen times a second, and what became of
// each pair is kept here, for the window to apply once the batch has ended.
class QueuedBatchProgress final : public pairsift::BatchProgress {
  public:
    // window is reached only through link, on its own thread.
    QueuedBatchProgress(std::shared_ptr<WindowLink> link, BatchDeletionDialog& window);

    void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) override;
    void PairDone(std::size_t index, const pairsift::DeletionOutcome& outcome) override;

    // One per pair reached, in order; empty for pairs not settled. Read once the
    // batch has ended.
    const std::vector<std::optional<pairsift::DeletionOutcome>>& Outcomes() const {
        return outcomes_;
    }

  private:
    static constexpr auto kSendInterval = std::chrono::milliseconds(30);

    std::shared_ptr<WindowLink> link_;
    BatchDeletionDialog& window_;
    std::chrono::steady_clock::time_point lastSent_{};
    std::vector<std::optional<pairsift::DeletionOutcome>> outcomes_;
};
