/*
 * Replaces or deletes the target file of each duplicate pair in order, by the chosen mode, and
 * tallies the outcomes. Progress is in bytes. The total is the sum of all pair sizes, each pair's
 * proof advances within that pair's own size, and afterwards the whole size counts as done. A stop
 * before a pair ends the loop, as do a Stopped verdict and another program removing a file. The
 * outcome vector keeps empty slots for the pairs never reached.
 */
#include "deletion/CopyBatch.h"

#include <algorithm>
#include <utility>

#include "deletion/SharingRule.h"

namespace pairsift {

BatchResult DeleteTargetCopies(const std::vector<BatchPair>& pairs, DeletionMode mode,
                               BatchProgress& progress, std::stop_token stop) {
    std::uint64_t total = 0;
    for (const BatchPair& pair : pairs) {
        total += pair.size;
    }
    BatchResult result;
    result.outcomes.resize(pairs.size());
    std::uint64_t done = 0;
    progress.Report(0, total);
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (stop.stop_requested()) {
            result.stopped = true;
            break;
        }
        const BatchPair& pair = pairs[i];
        const std::uint64_t before = done;
        TrashedFile trashed;
        const CompareProgress proven = [&](std::uint64_t bytes) {
            // Capped at the pair's size, so progress never runs into the next pair's share.
            // Example: before 100, size 50, bytes 70 reports 150.
            progress.Report(before + std::min(bytes, pair.size), total);
        };
        DeletionOutcome outcome =
            mode == DeletionMode::Share ? ShareProvenCopy(pair.target, pair.base, proven, stop)
            : mode == DeletionMode::Link
                ? LinkProvenCopy(pair.target, pair.base, proven, stop, &result.removedInstead)
                : DeleteProvenCopy(pair.target, pair.base, proven, mode, stop, &trashed,
                                   &result.removedInstead);
        // Share and Link leave a file at the target's path, so the outcome is marked whatever its
        // verdict.
        outcome.keepsName = mode == DeletionMode::Share || mode == DeletionMode::Link;
        // Advances by the whole size even when the pair failed, so the next pair's range starts
        // after this one.
        done = before + pair.size;
        result.outcomes[i] = outcome;
        switch (outcome.verdict) {
            case DeletionVerdict::Deleted:
                ++result.deleted;
                // A file that lay in a Trash already was removed for good.
                if (mode == DeletionMode::Trash && !trashed.trashFolder.empty()) {
                    // Moving another name of a file changes the change time that
                    // the records of its names moved before hold.
                    for (TrashedFile& earlier : result.trashed) {
                        // Matched by identity, not path: two pairs may name one file by different
                        // paths.
                        if (earlier.original.identity == trashed.original.identity) {
                            earlier.changedNs = trashed.changedNs;
                        }
                    }
                    result.trashed.push_back(std::move(trashed));
                }
                break;
            case DeletionVerdict::AlreadyGone:
                ++result.gone;
                break;
            case DeletionVerdict::Shared:
            case DeletionVerdict::Linked:
                ++result.replaced;
                // Only a fresh share or link frees bytes; AlreadyShared counts as replaced but
                // adds nothing.
                result.reclaimedBytes += pair.size;
                break;
            case DeletionVerdict::AlreadyShared:
                ++result.replaced;
                break;
            case DeletionVerdict::CannotShare:
            case DeletionVerdict::OtherFileSystem:
            case DeletionVerdict::NotAlike:
            case DeletionVerdict::NameTaken:
            case DeletionVerdict::InlineData:
                ++result.failed;
                break;
            case DeletionVerdict::Failed:
                ++result.failed;
                break;
            case DeletionVerdict::OtherRemoved:
                // Another program is at work in the folder: no further file is risked.
                ++result.failed;
                result.interfered = true;
                break;
            case DeletionVerdict::Stopped:
                result.stopped = true;
                break;
            default:
                // Every verdict not named above counts as unproven.
                ++result.unproven;
                break;
        }
        // Every pair reached is told, including the one that ends the loop; the Report after it is
        // then skipped.
        progress.PairDone(i, outcome);
        if (result.stopped || result.interfered) {
            break;
        }
        progress.Report(done, total);
    }
    return result;
}

}  // namespace pairsift
