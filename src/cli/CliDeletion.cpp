/*
 * Runs the target-side deletion, sharing or linking for the listed pairs and reports on stderr.
 * DeleteTargetCopies turns the pairs into BatchPairs in the same order and passes them to the
 * engine with a KeptLines observer. The engine calls Report as bytes are proven and PairDone as
 * each pair is settled. Afterwards the result is folded into DeletionCounts and the totals are
 * written. KeptLines and the closing messages share one ProgressLine and clear it before each line
 * they write, so no message lands on top of the progress line.
 */
#include "CliDeletion.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "deletion/CopyBatch.h"
#include "deletion/DeletionRule.h"
#include "report/PairText.h"
#include "text/TextUtils.h"

namespace pairsift::cli {
namespace {

// "1.5 GiB": bytes in the largest unit that keeps a whole part, one decimal.
std::string Bytes(std::uint64_t bytes) {
    // A uint64_t stays under 16 EiB, so the loop never runs past the last unit.
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Example: 1536 bytes divides once to 1.5 and prints "1.5 KiB". 1023 stays in bytes and prints
    // as the whole number "1023 B".
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", value, kUnits[unit]);
    return text;
}

// "1:05" or "2:03:45".
std::string Duration(std::uint64_t seconds) {
    char text[32];
    // Example: 3725 s prints "1:02:05" and 65 s prints "1:05". Under an hour the minutes are not
    // padded.
    if (seconds >= 3600) {
        std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                      static_cast<unsigned long long>(seconds / 3600),
                      static_cast<unsigned long long>(seconds / 60 % 60),
                      static_cast<unsigned long long>(seconds % 60));
    } else {
        std::snprintf(text, sizeof text, "%llu:%02llu",
                      static_cast<unsigned long long>(seconds / 60),
                      static_cast<unsigned long long>(seconds % 60));
    }
    return text;
}

// Names each file kept on err as soon as its pair is settled, and shows how far
// the proof has come.
class KeptLines final : public BatchProgress {
  public:
    // pairs_ and progress_ are held by reference, so both must outlive this object. doing_ names
    // the action in the progress text.
    KeptLines(const std::vector<CliView::ListedPair>& pairs, std::FILE* err, ProgressLine& progress,
              const char* doing)
        : pairs_(pairs), err_(err), progress_(progress), doing_(doing) {}

    void Report(std::uint64_t doneBytes, std::uint64_t totalBytes) override {
        // Due throttles how often the text is rebuilt and shown.
        if (!progress_.Due()) {
            return;
        }
        const double seconds =
            std::chrono::duration<double>(ProgressLine::Clock::now() - start_).count();
        // The percent is truncated, and a total of zero shows 100.
        std::string text =
            std::string(doing_) + ": " + Bytes(doneBytes) + " of " + Bytes(totalBytes) +
            " proven (" +
            std::to_string(totalBytes == 0
                               ? 100
                               : static_cast<int>(100.0 * static_cast<double>(doneBytes) /
                                                  static_cast<double>(totalBytes))) +
            "%)";
        // A rate needs a little time and some bytes behind it to mean anything.
        if (seconds >= 0.5 && doneBytes > 0 && doneBytes <= totalBytes) {
            // Example: 512 MiB proven in 4 s gives 128 MiB/s, and the 512 MiB still left gives 4
            // s, shown as "0:04".
            const double rate = static_cast<double>(doneBytes) / seconds;
            const double left = static_cast<double>(totalBytes - doneBytes) / rate;
            text.append(", ").append(Bytes(static_cast<std::uint64_t>(rate))).append("/s, ");
            // Adding 0.5 before truncation rounds the time left to the nearest second.
            text.append(Duration(static_cast<std::uint64_t>(left + 0.5))).append(" left");
        }
        progress_.Show(text);
    }

    void PairDone(std::size_t index, const DeletionOutcome& outcome) override {
        if (outcome.Gone() || outcome.Replaced()) {
            return;  // a target listed twice is gone at its second pair
        }
        progress_.Clear();
        // index is the pair's position in the batch, which was built in the order of pairs_.
        const CliView::ListedPair& pair = pairs_[index];
        std::string copy;
        // The base path is escaped only when the outcome concerns the copy. Otherwise ReasonText
        // gets an empty copy text.
        if (outcome.aboutCopy) {
            AppendEscapedPath(copy, pair.base.path);
        }
        line_.assign("pairsift-cli: kept ");
        AppendEscapedPath(line_, pair.target.path);
        line_.append(": ").append(ReasonText(outcome, copy)).push_back('\n');
        // line_ is reused from call to call, and fwrite writes its bytes to err as they are.
        std::fwrite(line_.data(), 1, line_.size(), err_);
    }

  private:
    const std::vector<CliView::ListedPair>& pairs_;
    std::FILE* err_;
    ProgressLine& progress_;
    const char* doing_;
    // Rates are measured from when this object is built, just after the progress line is
    // restarted.
    ProgressLine::Clock::time_point start_ = ProgressLine::Clock::now();
    std::string line_;
};

}  // namespace

DeletionCounts DeleteTargetCopies(const std::vector<CliView::ListedPair>& pairs, std::FILE* err,
                                  ProgressLine& progress, DeletionMode mode, std::stop_token stop) {
    std::vector<BatchPair> batch;
    batch.reserve(pairs.size());
    for (const auto& pair : pairs) {
        // The batch keeps the order of pairs, so the indices in outcomes and in PairDone refer
        // back into pairs.
        batch.push_back(BatchPair{pair.target, pair.base, pair.size});
    }
    // Restarted before kept is built, so the timing and the throttling both begin at this batch.
    progress.Restart();
    KeptLines kept(pairs, err, progress,
                   mode == DeletionMode::Share  ? "sharing"
                   : mode == DeletionMode::Link ? "linking"
                                                : "deleting");
    const BatchResult result = pairsift::DeleteTargetCopies(batch, mode, kept, std::move(stop));
    DeletionCounts counts;
    counts.deleted = result.deleted;
    counts.failed = result.failed;
    counts.replaced = result.replaced;
    counts.reclaimedBytes = result.reclaimedBytes;
    // A file in hand when a stop came is added to kept below, on top of the failed and unproven
    // ones.
    counts.kept = result.failed + result.unproven;
    counts.stopped = result.stopped;
    // The file in hand when a stop came is named as kept, so it is counted so.
    for (std::size_t i = 0; i < result.outcomes.size(); ++i) {
        const auto& outcome = result.outcomes[i];
        // Pairs the run never reached have no outcome.
        if (outcome && outcome->verdict == DeletionVerdict::Stopped) {
            ++counts.kept;
        }
        if (outcome && outcome->verdict == DeletionVerdict::OtherRemoved) {
            // Named, since it may be the only copy of something the user meant to keep.
            std::string line("pairsift-cli: removed ");
            // The path actually removed comes from the result, not from the pair.
            AppendEscapedPath(line, result.removedInstead);
            line.append(" instead of ");
            AppendEscapedPath(line, pairs[i].target.path);
            line.append(": another program put it there; no more files were deleted\n");
            progress.Clear();
            std::fwrite(line.data(), 1, line.size(), err);
        }
    }
    progress.Clear();
    // Share and Link report the files kept, the files replaced and the bytes reclaimed. Delete
    // reports the files deleted and the files kept.
    if (mode == DeletionMode::Share || mode == DeletionMode::Link) {
        std::fprintf(
            err, "남긴 파일수: %zu\n%s%zu\n되찾은 용량: %s\n", counts.kept,
            mode == DeletionMode::Share ? "공간을 공유한 파일수: " : "하드 링크로 바꾼 파일수: ",
            counts.replaced, FormatGrouped(counts.reclaimedBytes).c_str());
    } else {
        std::fprintf(err, "삭제한 파일수: %zu\n남긴 파일수: %zu\n", counts.deleted, counts.kept);
    }
    return counts;
}

}  // namespace pairsift::cli
