#include "BatchDeletionDialog.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

namespace {

QPushButton* CancelButton(QWidget& dialog) {
    for (auto* button : dialog.findChildren<QPushButton*>()) {
        if (button->text() == QString::fromUtf8("취소")) {
            return button;
        }
    }
    return nullptr;
}

TEST(BatchDeletion, DialogTexts) {
    QWidget owner;
    BatchDeletionDialog dialog(&owner);
    EXPECT_EQ(dialog.objectName(), "BatchDeleteProgress");
    EXPECT_EQ(dialog.windowTitle(), "Pairsift");
    const auto* label = dialog.findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromUtf8("중복 파일을 확인하며 삭제하는 중..."));
    EXPECT_NE(CancelButton(dialog), nullptr);
    // A quick batch shows no window.
    dialog.Report(0, 100);
    dialog.Report(50, 100);
    EXPECT_FALSE(dialog.isVisible());
}

// Once cancelled, the window stays closed however the batch goes on reporting.
TEST(BatchDeletion, ACancelledWindowNeverShowsAgain) {
    QWidget owner;
    owner.show();
    // Shown at its first report.
    BatchDeletionDialog dialog(&owner, {}, std::chrono::milliseconds(0));
    dialog.Report(0, 100);
    dialog.Report(10, 100);
    ASSERT_TRUE(dialog.isVisible());
    CancelButton(dialog)->click();
    EXPECT_FALSE(dialog.isVisible());
    // Each report moves the bar, so none is passed over as too soon after the last.
    for (const std::uint64_t done : {20, 30, 90}) {
        dialog.Report(done, 100);
        EXPECT_FALSE(dialog.isVisible()) << done;
    }
}

}  // namespace
