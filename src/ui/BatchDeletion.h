#pragma once

#include <cstdint>

#include "DeletionRule.h"

class ResultListModel;

// The batch delete of the target copies: every target row's file is deleted by the
// deletion rule (proven a copy at that moment), in row order. Rows whose file went
// are removed; the others stay.
class BatchDeletion {
  public:
    // Whoever shows the batch to the user.
    class Progress {
      public:
        virtual ~Progress() = default;
        // Asked before each file; once true, the rows not reached stay untouched.
        virtual bool Canceled() = 0;
        // Told often, also within one long compare.
        virtual void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) = 0;
    };

    struct Tally {
        int failed = 0;    // kept because the system refused
        int unproven = 0;  // kept because it was not proven a copy
    };

    // A target row is one whose first column is empty.
    static Tally Run(ResultListModel& model, Progress& progress,
                     pairsift::Disposal disposal = pairsift::Disposal::Delete);
};
