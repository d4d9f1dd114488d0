#pragma once

#include <QDialog>

#include <chrono>
#include <cstddef>
#include <optional>
#include <stop_token>
#include <vector>

#include "deletion/CopyBatch.h"

class QProgressBar;

// The progress window of a batch delete, and the batch's view of the window. It
// shows once the batch has run half a second, lets the window answer while the
// engine works, and keeps what became of each pair. 취소, Esc and its close box
// stop the batch at once; once stopped it hides and never shows again.
// Not modal: the batch blocks every other window's input itself (BatchInputBlock),
// and the main window's close box must still reach the main window.
class BatchDeletionDialog final : public QDialog, public pairsift::BatchProgress {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kShowAfter{500};

    explicit BatchDeletionDialog(QWidget* owner, std::stop_source stop = {},
                                 std::chrono::milliseconds showAfter = kShowAfter);

    // pairsift::BatchProgress
    void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) override;
    void PairDone(std::size_t index, const pairsift::DeletionOutcome& outcome) override;

    // One per pair reached, in order; empty for pairs not settled.
    const std::vector<std::optional<pairsift::DeletionOutcome>>& Outcomes() const {
        return outcomes_;
    }

  public slots:
    void reject() override;

  private:
    QProgressBar* bar_ = nullptr;
    std::stop_source stop_;
    std::chrono::milliseconds showAfter_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastAnswer_{};
    std::vector<std::optional<pairsift::DeletionOutcome>> outcomes_;
};
