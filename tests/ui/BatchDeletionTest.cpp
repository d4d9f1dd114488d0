#include "BatchDeletion.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include <filesystem>
#include <vector>

#include "BatchDeletionDialog.h"
#include "ListedFiles.h"
#include "ResultListModel.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;
using pairsift::test::ListedUnder;
using pairsift::test::PatternBytes;
using pairsift::test::TempDir;

// Records what the batch reports and cancels once a number of files were asked about.
class ScriptedProgress : public BatchDeletion::Progress {
  public:
    explicit ScriptedProgress(int cancelAtQuestion) : cancelAt_(cancelAtQuestion) {}
    bool Canceled() override { return ++questions_ >= cancelAt_; }
    void Report(std::uint64_t done, std::uint64_t total) override {
        reports.emplace_back(done, total);
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;

  private:
    int cancelAt_;
    int questions_ = 0;
};

struct ThreePairs {
    TempDir dir;
    std::string base = dir.Write("b/a.jpg", PatternBytes(3 << 20));
    std::vector<std::string> targets{dir.Write("t/1.jpg", PatternBytes(3 << 20)),
                                     dir.Write("t/2.jpg", PatternBytes(3 << 20)),
                                     dir.Write("t/3.jpg", PatternBytes(3 << 20))};
    ResultListModel model;
    ThreePairs() {
        for (const auto& t : targets) {
            model.AddPair(ListedUnder(dir.Path(), base), 3 << 20, ListedUnder(dir.Path(), t));
        }
    }
};

TEST(BatchDeletion, ReportsBytesComparedAndStopsAfterACancel) {
    ThreePairs scene;
    ScriptedProgress progress(2);  // cancelled when asked about the second file
    const BatchDeletion::Tally tally = BatchDeletion::Run(scene.model, progress);
    EXPECT_EQ(tally.failed + tally.unproven, 0);
    EXPECT_FALSE(fs::exists(scene.targets[0]));
    EXPECT_TRUE(fs::exists(scene.targets[1]) && fs::exists(scene.targets[2]));
    ASSERT_EQ(scene.model.rowCount(), 5);  // the untouched rows stay
    EXPECT_EQ(scene.model.Path(1), scene.base);
    EXPECT_EQ(scene.model.Path(2), scene.targets[1]);

    // Progress rises through the compare, against the bytes of all target rows.
    ASSERT_GE(progress.reports.size(), 3U);
    const std::uint64_t total = 3ULL * (3 << 20);
    for (std::size_t i = 0; i < progress.reports.size(); ++i) {
        EXPECT_EQ(progress.reports[i].second, total);
        if (i > 0) {
            EXPECT_GE(progress.reports[i].first, progress.reports[i - 1].first);
        }
    }
    EXPECT_EQ(progress.reports.front().first, 0U);
    EXPECT_EQ(progress.reports.back().first, std::uint64_t{3 << 20});
}

TEST(BatchDeletion, DialogTexts) {
    QWidget owner;
    BatchDeletionDialog dialog(&owner);
    EXPECT_EQ(dialog.objectName(), "BatchDeleteProgress");
    EXPECT_EQ(dialog.labelText(), QString::fromUtf8("중복 파일을 확인하며 삭제하는 중..."));
    EXPECT_TRUE(dialog.isModal());
    const auto* cancel = dialog.findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->text(), QString::fromUtf8("취소"));
    EXPECT_GE(dialog.minimumDuration(), 200);  // a quick batch shows no window
}

}  // namespace
