#include "CliDeletion.h"

#include <string>
#include <utility>

#include "CopyBatch.h"
#include "DeletionRule.h"

namespace pairsift::cli {
namespace {

// Names each file kept on err as soon as its pair is settled.
class KeptLines final : public BatchProgress {
  public:
    KeptLines(const std::vector<CliView::ListedPair>& pairs, std::FILE* err)
        : pairs_(pairs), err_(err) {}

    void Report(std::uint64_t, std::uint64_t) override {}

    void PairDone(std::size_t index, const DeletionOutcome& outcome) override {
        if (outcome.Gone()) {
            return;  // a target listed twice is gone at its second pair
        }
        const CliView::ListedPair& pair = pairs_[index];
        std::string copy;
        if (outcome.aboutCopy) {
            AppendEscapedPath(copy, pair.base.path);
        }
        line_.assign("pairsift-cli: kept ");
        AppendEscapedPath(line_, pair.target.path);
        line_.append(": ").append(ReasonText(outcome, copy)).push_back('\n');
        std::fwrite(line_.data(), 1, line_.size(), err_);
    }

  private:
    const std::vector<CliView::ListedPair>& pairs_;
    std::FILE* err_;
    std::string line_;
};

}  // namespace

DeletionCounts DeleteTargetCopies(const std::vector<CliView::ListedPair>& pairs, std::FILE* err,
                                  DeletionMode mode, std::stop_token stop) {
    std::vector<BatchPair> batch;
    batch.reserve(pairs.size());
    for (const auto& pair : pairs) {
        batch.push_back(BatchPair{pair.target, pair.base, pair.size});
    }
    KeptLines kept(pairs, err);
    const BatchResult result = pairsift::DeleteTargetCopies(batch, mode, kept, std::move(stop));
    DeletionCounts counts;
    counts.deleted = result.deleted;
    counts.failed = result.failed;
    counts.kept = result.failed + result.unproven;
    counts.stopped = result.stopped;
    // The file in hand when a stop came is named as kept, so it is counted so.
    for (const auto& outcome : result.outcomes) {
        if (outcome && outcome->verdict == DeletionVerdict::Stopped) {
            ++counts.kept;
        }
    }
    std::fprintf(err, "삭제한 파일수: %zu\n남긴 파일수: %zu\n", counts.deleted, counts.kept);
    return counts;
}

}  // namespace pairsift::cli
