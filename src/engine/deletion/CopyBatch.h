// The batch delete of target copies, shared by every front end: each pair's target
// goes by the deletion rule (or, where it keeps its name, by the sharing rule), in order, with
// progress by bytes proven and a stop that takes effect at once, also in the middle of one long
// compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "core/ListedFile.h"
#include "deletion/DeletionRule.h"
#include "trash/TrashedFile.h"

namespace pairsift {

// One pair as the check listed it: the target copy to delete, the base to keep.
struct BatchPair {
    ListedFile target;
    ListedFile base;
    std::uint64_t size = 0;
};

// Whoever shows the batch. Called on the batch's own thread only.
class BatchProgress {
  public:
    virtual ~BatchProgress() = default;
    // Told often, also within one long compare: bytes of targets done of all.
    virtual void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) = 0;
    // Told of each pair as soon as it is settled, in order.
    virtual void PairDone(std::size_t /*index*/, const DeletionOutcome& /*outcome*/) {}
};

struct BatchResult {
    // One per pair, in order; empty for the pairs a stop left untouched.
    std::vector<std::optional<DeletionOutcome>> outcomes;
    bool stopped = false;
    std::size_t deleted = 0;   // deleted or moved to the Trash by this batch
    std::size_t gone = 0;      // already gone: nothing left to delete
    std::size_t replaced = 0;  // Share, Link: its data shared, or its name linked, now or before
    std::size_t failed = 0;    // kept because the system refused, or another program interfered,
                               // or what was asked cannot be done where it lies
    std::uint64_t reclaimedBytes = 0;  // Share, Link: the sizes of the files replaced by this batch
    std::size_t unproven = 0;          // kept because they were not proven copies
    // Each target this batch moved to the Trash, in order: what RestoreFromTrash
    // takes back. A target that lay in a Trash already is removed for good and
    // has none.
    std::vector<TrashedFile> trashed;
    // Another program put a file under a target's private name just before its
    // removal, and that file was removed instead (OtherRemoved); the batch ended
    // there. removedInstead is the path it was removed from.
    bool interfered = false;
    std::string removedInstead;
};

// Applies DeleteProvenCopy to each pair's target in order (ShareProvenCopy for
// Share, LinkProvenCopy for Link). Once stop is requested
// (between files, or between the blocks of a compare) the batch ends: the file
// in hand is kept with the verdict Stopped and the later pairs are not touched.
// It ends the same way after a pair whose removal took another program's file.
BatchResult DeleteTargetCopies(const std::vector<BatchPair>& pairs, DeletionMode mode,
                               BatchProgress& progress, std::stop_token stop = {});

}  // namespace pairsift
