#pragma once

#include <QProgressDialog>

#include <chrono>

#include "BatchDeletion.h"

// The progress window of a batch delete: modal, shown once the batch has run
// longer than a moment, with a cancel button that stops after the current file.
class BatchDeletionDialog final : public QProgressDialog, public BatchDeletion::Progress {
    Q_OBJECT
  public:
    explicit BatchDeletionDialog(QWidget* owner);

    bool Canceled() override;
    void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) override;

  private:
    std::chrono::steady_clock::time_point lastAnswer_{};
};
