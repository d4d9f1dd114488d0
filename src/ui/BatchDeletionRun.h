#pragma once

#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <optional>
#include <stop_token>
#include <vector>

#include "BatchUndo.h"
#include "deletion/CopyBatch.h"
#include "deletion/DeletionMode.h"
#include "results/PairList.h"

// One batch delete of the target copies listed (or, with Share or Link, a batch
// that gives their space back while every name stays), and what the window says
// of it.
// It holds the rows and pairs it was given as values and touches no widget: the
// window shows its progress, applies the outcomes to the list and shows the texts.
class BatchDeletionRun {
  public:
    BatchDeletionRun(pairsift::BatchTargets targets, pairsift::DeletionMode mode);

    // Deletes each target in order; once. What the engine throws is kept for
    // Failure(), as the pairs settled before it still count.
    void Run(pairsift::BatchProgress& progress, std::stop_token stop);

    // The rows the batch was given, in the order of its pairs.
    const std::vector<pairsift::ListedRowKey>& Rows() const { return targets_.rows; }
    std::exception_ptr Failure() const { return failure_; }
    // What a Trash batch moved, each file with its row, when every file was matched
    // to its row; nothing otherwise. Handed over once.
    std::optional<BatchUndo> TakeUndo();
    QString Status() const;
    // What the user must be told besides the status; empty when nothing.
    QString Notice() const;

  private:
    // Share or Link: nothing goes, nothing can be taken back.
    bool KeepsNames() const;

    pairsift::BatchTargets targets_;
    pairsift::DeletionMode mode_;
    pairsift::BatchResult result_;
    std::exception_ptr failure_;
    std::size_t moved_ = 0;  // moved to the Trash, not deleted for good
};
