#include "deletion/CopyBatch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "ListedFiles.h"
#include "RemovalHook.h"
#include "TempDir.h"

namespace pairsift {
namespace {

namespace fs = std::filesystem;
using test::ListedUnder;
using test::PatternBytes;
using test::TempDir;

// Records what the batch tells, and may act on a report.
class Recorder final : public BatchProgress {
  public:
    std::function<void(std::uint64_t done)> onReport;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
    std::vector<std::size_t> settled;

    void Report(std::uint64_t done, std::uint64_t total) override {
        reports.emplace_back(done, total);
        if (onReport) {
            onReport(done);
        }
    }
    void PairDone(std::size_t index, const DeletionOutcome&) override { settled.push_back(index); }
};

// Base and target folders with one pair per content given, in order.
struct Pairs {
    TempDir dir;
    std::vector<BatchPair> batch;
    std::vector<std::string> targets;

    Pairs(const std::vector<std::string>& bases, const std::vector<std::string>& copies) {
        for (std::size_t i = 0; i < bases.size(); ++i) {
            const std::string name = std::to_string(i) + ".jpg";
            const std::string base = dir.Write("b/" + name, bases[i]);
            targets.push_back(dir.Write("t/" + name, copies[i]));
            batch.push_back(BatchPair{ListedUnder(dir / "t/", targets.back()),
                                      ListedUnder(dir / "b/", base), copies[i].size()});
        }
    }
};

TEST(CopyBatch, SettlesEachPairInOrderWithProgressByBytes) {
    const std::string big = PatternBytes(3 << 20, 1);
    const std::string small = PatternBytes(20000, 2);
    std::string middle = small;
    middle[10000] ^= 1;
    Pairs p({big, small, small}, {big, middle, small});
    p.batch.push_back(p.batch.back());  // one target listed twice: gone at its second pair
    Recorder recorder;
    const BatchResult result = DeleteTargetCopies(p.batch, DeletionMode::Delete, recorder);
    EXPECT_EQ(result.deleted, 2U);
    EXPECT_EQ(result.unproven, 1U);
    EXPECT_EQ(result.gone, 1U);
    EXPECT_EQ(result.failed, 0U);
    EXPECT_FALSE(result.stopped);
    ASSERT_EQ(result.outcomes.size(), 4U);
    EXPECT_EQ(result.outcomes[1]->verdict, DeletionVerdict::ContentsDiffer);
    EXPECT_EQ(recorder.settled, (std::vector<std::size_t>{0, 1, 2, 3}));
    const std::uint64_t total = big.size() + 3 * small.size();
    ASSERT_FALSE(recorder.reports.empty());
    for (std::size_t i = 1; i < recorder.reports.size(); ++i) {
        EXPECT_LE(recorder.reports[i - 1].first, recorder.reports[i].first);
        EXPECT_EQ(recorder.reports[i].second, total);
    }
    EXPECT_EQ(recorder.reports.back().first, total);
    // Reported within the first compare too, not only between files.
    EXPECT_GT(std::count_if(recorder.reports.begin(), recorder.reports.end(),
                            [&](const auto& r) { return r.first > 0 && r.first < big.size(); }),
              1);
    EXPECT_FALSE(fs::exists(p.targets[0]));
    EXPECT_TRUE(fs::exists(p.targets[1]));
}

TEST(CopyBatch, AStopAbandonsTheCompareInHandAndTouchesNothingAfter) {
    const std::string big = PatternBytes(16 << 20, 3);
    const std::string small = PatternBytes(20000, 4);
    Pairs p({big, small}, {big, small});
    std::stop_source stop;
    Recorder recorder;
    recorder.onReport = [&](std::uint64_t done) {
        if (done > 0) {
            stop.request_stop();  // as 취소 pressed during the first compare
        }
    };
    const BatchResult result =
        DeleteTargetCopies(p.batch, DeletionMode::Delete, recorder, stop.get_token());
    EXPECT_TRUE(result.stopped);
    ASSERT_TRUE(result.outcomes[0].has_value());
    EXPECT_EQ(result.outcomes[0]->verdict, DeletionVerdict::Stopped);
    EXPECT_FALSE(result.outcomes[1].has_value());
    EXPECT_EQ(result.deleted, 0U);
    // The compare ended at once, far from the end of the file.
    EXPECT_LT(recorder.reports.back().first, big.size() / 2);
    EXPECT_TRUE(fs::exists(p.targets[0]));
    EXPECT_TRUE(fs::exists(p.targets[1]));
    EXPECT_EQ(recorder.settled, (std::vector<std::size_t>{0}));
}

// After a removal that took another program's file, no further file is risked:
// the batch ends there and names the path that file was removed from. So too
// where the name moved aside was a copy's that a hard link replaced.
TEST(CopyBatch, EndsWhereAnotherProgramsFileWasRemoved) {
    for (const DeletionMode mode : {DeletionMode::Delete, DeletionMode::Link}) {
        const bool link = mode == DeletionMode::Link;
        const std::string bytes = PatternBytes(20000, 5);
        Pairs p({bytes, bytes, bytes}, {bytes, bytes, bytes});
        const std::string outside = p.dir.Write("outside.jpg", PatternBytes(20000, 6));
        const test::SwapAtRemoval other(2, outside);
        Recorder recorder;
        const BatchResult result = DeleteTargetCopies(p.batch, mode, recorder);
        const std::string& swapped = other.Swapped();
        const char* what = link ? "link" : "delete";
        EXPECT_TRUE(result.interfered) << what;
        EXPECT_FALSE(result.stopped) << what;
        EXPECT_FALSE(swapped.empty()) << what;
        EXPECT_EQ(result.removedInstead, p.dir / "t/" + swapped) << what;
        EXPECT_EQ(link ? result.replaced : result.deleted, 1U) << what;
        EXPECT_EQ(result.failed, 1U) << what;
        ASSERT_TRUE(result.outcomes[1].has_value()) << what;
        EXPECT_EQ(result.outcomes[1]->verdict, DeletionVerdict::OtherRemoved) << what;
        EXPECT_FALSE(result.outcomes[2].has_value()) << what;
        EXPECT_EQ(recorder.settled, (std::vector<std::size_t>{0, 1})) << what;
        EXPECT_EQ(fs::exists(p.targets[0]), link) << what;
        // The second target, moved by the other program.
        EXPECT_EQ(test::Slurp(outside), bytes) << what;
        EXPECT_TRUE(fs::exists(p.targets[2])) << what;
    }
}

}  // namespace
}  // namespace pairsift
