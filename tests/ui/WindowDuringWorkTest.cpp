// The window while a check or a batch runs on its own thread: it answers at once
// whatever the disk does, and what the user does meanwhile still counts.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "BoxAnswerer.h"
#include "HangGuard.h"
#include "ListedFiles.h"
#include "ResultListModel.h"
#include "ScratchDataHome.h"
#include "SlowShare.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Widgets.h"
#include "WorkEnd.h"
#include "check/FindDuplicates.h"

namespace pairsift::test {

// While set, no thread can be started: a task limit reached.
std::atomic<bool> refuseThreads{false};

}  // namespace pairsift::test

// Every thread of this process is started here first.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
    if (pairsift::test::refuseThreads.load()) {
        return EAGAIN;
    }
    static auto* const real =
        reinterpret_cast<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>(
            dlsym(RTLD_NEXT, "pthread_create"));
    return real(thread, attr, start, arg);
}

namespace pairsift {
namespace {

using test::CheckEnds;
using test::Child;
using test::HangGuard;
using test::TempDir;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString Text(const TFormMain& form, const char* label) {
    return Child<QLabel>(form, label)->text();
}

// Descriptors of this process open on files or folders below folder.
int OpenBelow(const std::string& folder) {
    int count = 0;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        count += std::filesystem::read_symlink(fd.path(), error).string().starts_with(folder);
    }
    return count;
}

class WindowDuringWork : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
    }
    TFormMain form;
};

// A share that stops answering in the middle of the walk: the walk's figure has
// shown, Esc shows the stopped state at once while the check's thread still
// waits in the share, and nothing that thread does afterwards reaches the window.
TEST_F(WindowDuringWork, EscStopsAtOnceWhileTheShareHoldsARequest) {
    TempDir dir;
    test::WriteTreesToServe(dir);
    // Slow enough that the walk of 80 folders takes seconds.
    const test::SlowShare share(dir / "source", dir / "share", 50);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string below = std::filesystem::canonical(dir / "share").string() + "/";
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(below + "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(QString::fromStdString(below + "t"));
    HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
    QSignalSpy ended(&form, &TFormMain::CheckEnded);
    form.BStartClick();
    // The walk's figure shows from its start, and grows as folders are read.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text(form, "LCompare").startsWith(Q("목록에 올린 파일: ")); }, 20000))
        << Text(form, "LCompare").toStdString();
    EXPECT_EQ(Text(form, "LStatus"), Q("폴더내 파일 목록 구성 중..."));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Text(form, "LCompare") != Q("목록에 올린 파일: 0개"); }, 20000));
    EXPECT_TRUE(Text(form, "LCompare").startsWith(Q("목록에 올린 파일: ")) &&
                Text(form, "LCompare").endsWith(Q("개")))
        << Text(form, "LCompare").toStdString();
    // From now on the share answers nothing: the walk's thread waits in it.
    ASSERT_TRUE(share.SetDelays("600000"));
    ASSERT_GT(OpenBelow(below), 0) << "the walk holds its folders open";
    Child<QLineEdit>(form, "EditUserExt")->setFocus();
    QTest::keyClick(Child<QLineEdit>(form, "EditUserExt"), Qt::Key_Escape);
    // Shown before the key press returned, with the request still held.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(form.Searching());
    EXPECT_EQ(Text(form, "LStatus"), Q("검사 작업을 중지했습니다."));
    EXPECT_TRUE(Text(form, "LCompare").isEmpty());
    EXPECT_EQ(Child<QPushButton>(form, "BStart")->text(), Q("검사 시작"));
    EXPECT_TRUE(Child<QPushButton>(form, "BDelete")->isEnabled() &&
                Child<QPushButton>(form, "BListClear")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(form, "BStart")->hasFocus());
    EXPECT_GT(OpenBelow(below), 0) << "the check's thread still waits in the share";

    // Let go, the stopped check ends on its own and the window hears nothing of it.
    ASSERT_TRUE(share.SetDelays("0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenBelow(below) == 0; }, 20000));
    QTest::qWait(100);
    guard.Dismiss();
    EXPECT_FALSE(guard.Fired());
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(Text(form, "LStatus"), Q("검사 작업을 중지했습니다."));
    EXPECT_EQ(form.ResultModel()->rowCount(), 0);
}

// The switch is read by the pairing as it stands, not as it stood at the start.
TEST_F(WindowDuringWork, TheSameExtensionSwitchFlippedDuringACheckTakesEffect) {
    TempDir dir;
    dir.Write("b/a.jpg", "same bytes");
    dir.Write("t/a.png", "same bytes");
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(dir / "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(QString::fromStdString(dir / "t"));
    Child<QLineEdit>(form, "EditUserExt")->setText(QStringLiteral("png"));
    auto* matchExt = Child<QCheckBox>(form, "CBCompareMatchExt");
    const struct {
        bool atStart;
        int rows;
    } cases[] = {{true, 2}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atStart);
        matchExt->setChecked(c.atStart);
        // The check pairs only once it reads the switch flipped.
        form.SetCheckRunner([flipped = !c.atStart](SearchView& view, std::stop_token stop) {
            while (view.ReadSameExtensionOnly() != flipped && !stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            SearchTuning tuning;
            tuning.stop = stop;
            return FindDuplicates(view, tuning);
        });
        ASSERT_TRUE(CheckEnds(form, [&] {
            form.BStartClick();
            matchExt->setChecked(!c.atStart);
        }));
        EXPECT_EQ(Text(form, "LStatus"), Q("검사 작업 완료 !"));
        EXPECT_EQ(form.ResultModel()->rowCount(), c.rows);
    }
}

// The help window opens during a check, and the check goes on behind it.
TEST_F(WindowDuringWork, TheHelpWindowOpensDuringACheckWithoutHoldingIt) {
    std::atomic<bool> helpOpen{false};
    form.SetCheckRunner([&](SearchView& view, std::stop_token stop) {
        while (!helpOpen && !stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        view.ClearResults();
        view.AddDuplicatePair(ListedFile{"/b/a.jpg", 3, {}}, 4, ListedFile{"/t/x.jpg", 3, {}});
        return SearchOutcome::Completed;
    });
    bool endedBehindIt = false;
    QTimer::singleShot(0, &form, [&] {
        auto* help = qobject_cast<TFormHelp*>(QApplication::activeModalWidget());
        if (help == nullptr) {
            return;
        }
        helpOpen = true;
        endedBehindIt = QTest::qWaitFor([&] { return !form.Searching(); }, 20000);
        help->accept();
    });
    ASSERT_TRUE(CheckEnds(form, [&] {
        form.BStartClick();
        Child<QPushButton>(form, "SpeedButton3")->click();  // returns once it is closed
    }));
    EXPECT_TRUE(helpOpen);
    EXPECT_TRUE(endedBehindIt);
    EXPECT_EQ(form.ResultModel()->rowCount(), 2);
}

// 취소 is answered at once while the batch waits for a share that holds its read:
// the progress window goes and the main window takes input again; the batch
// ends once the share answers, and keeps the file it had in hand.
TEST_F(WindowDuringWork, CancellingABatchWhileTheShareHoldsAReadIsAnsweredAtOnce) {
    TempDir dir;
    // Compared in many blocks: the stop is seen at the block after the held read.
    constexpr std::size_t kSize = std::size_t{8} << 20;
    dir.Write("source/b/a.jpg", test::PatternBytes(kSize, 1));
    dir.Write("source/t/x.jpg", test::PatternBytes(kSize, 1));
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string root = std::filesystem::canonical(dir / "share").string() + "/";
    form.AddDuplicatePair(test::ListedUnder(root, root + "b/a.jpg"), kSize,
                          test::ListedUnder(root, root + "t/x.jpg"));
    // Deleted for good: a share has no Trash, and the question of one would come
    // before any read.
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
    ASSERT_TRUE(share.SetDelays("read=600000"));
    QSignalSpy ended(&form, &TFormMain::BatchEnded);
    QPointer<QDialog> progress;
    test::BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
    ASSERT_TRUE(form.BatchRunning());
    // The progress window shows, though the held read reports nothing.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            progress = form.findChild<QDialog*>("BatchDeleteProgress");
            return progress != nullptr && progress->isVisible();
        },
        20000));
    for (auto* button : progress->findChildren<QPushButton*>()) {
        if (button->text() == Q("취소")) {
            button->click();
        }
    }
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(ended.count(), 0) << "the read is still held";
    // The main window takes input again.
    auto* edit = Child<QLineEdit>(form, "EditUserExt");
    edit->clear();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    QTest::keyClicks(edit, "png");
    EXPECT_EQ(edit->text(), QStringLiteral("png"));

    ASSERT_TRUE(share.SetDelays("0"));
    ASSERT_TRUE(ended.wait(20000));
    guard.Dismiss();
    EXPECT_FALSE(guard.Fired());
    EXPECT_FALSE(form.BatchRunning());
    EXPECT_EQ(form.ResultModel()->rowCount(), 2) << "the file in hand is kept";
    EXPECT_TRUE(std::filesystem::exists(dir / "source/t/x.jpg"));
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("삭제를 취소했습니다.")) << boxes.seen[1].text.toStdString();
}

// A check, a single deletion, a batch or an undo that gets no thread (a task
// limit) fails with a box and leaves the window as it was: no phantom work holds its input or its
// buttons, and the undo can be tried again.
TEST_F(WindowDuringWork, AWorkThatGetsNoThreadLeavesTheWindowUsable) {
    TempDir dir;
    const test::ScratchDataHome home(dir / "data");
    const std::string base = dir.Write("b/a.jpg", "data");
    const std::string copy = dir.Write("t/x.jpg", "data");
    form.AddDuplicatePair(test::ListedUnder(dir.Path(), base), 4,
                          test::ListedUnder(dir.Path(), copy));
    auto* undo = Child<QAction>(form, "NUndoBatch");
    const auto withoutThreads = [&](const std::function<void()>& act) {
        test::refuseThreads = true;
        EXPECT_THROW(act(), std::system_error);
        test::refuseThreads = false;
        EXPECT_FALSE(form.BatchRunning() || form.Searching() || form.ErrandRunning());
        EXPECT_EQ(form.findChild<QDialog*>("BatchDeleteProgress"), nullptr);
    };
    // A check and a single deletion, likewise.
    withoutThreads([&] { form.BStartClick(); });
    EXPECT_EQ(Child<QPushButton>(form, "BStart")->text(), Q("검사 시작"));
    Child<QTreeView>(form, "ListView1")->setCurrentIndex(form.ResultModel()->index(1, 0));
    withoutThreads([&] { form.N1Click(); });
    EXPECT_TRUE(std::filesystem::exists(copy));
    {
        test::BoxAnswerer boxes({QMessageBox::Yes});
        withoutThreads([&] { form.BDeleteClick(); });
    }
    ASSERT_FALSE(form.BatchRunning());
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_EQ(form.ResultModel()->rowCount(), 2);
    // The window takes input again: a click reaches the list.
    auto* list = Child<QTreeView>(form, "ListView1");
    list->clearSelection();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(form.ResultModel()->index(1, 2)).center());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);

    {
        test::BoxAnswerer boxes({QMessageBox::Yes});
        ASSERT_TRUE(test::BatchEnds(form, [&] { form.BDeleteClick(); }));
    }
    ASSERT_FALSE(std::filesystem::exists(copy));
    ASSERT_TRUE(undo->isEnabled());
    withoutThreads([&] { form.UndoBatchClick(); });
    EXPECT_TRUE(undo->isEnabled()) << "the undo can be tried again";
    ASSERT_TRUE(test::BatchEnds(form, [&] { form.UndoBatchClick(); }));
    EXPECT_EQ(test::Slurp(copy), "data");
    EXPECT_EQ(form.ResultModel()->rowCount(), 2);
}

// A single deletion and the list's saving wait for the share on a thread of their
// own: the window takes input meanwhile, and each says what happened once the
// share answers (it is read-only: neither can be done).
TEST_F(WindowDuringWork, ASingleDeletionOrASaveOnAHeldShareLeavesTheWindowAnswering) {
    TempDir dir;
    dir.Write("source/b/a.jpg", test::PatternBytes(100000, 1));
    dir.Write("source/t/x.jpg", test::PatternBytes(100000, 1));
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string root = std::filesystem::canonical(dir / "share").string() + "/";
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    form.SetSavePicker(
        [&] { return std::optional<QString>(QString::fromStdString(root + "list.csv")); });
    const struct {
        const char* what;
        const char* held;  // the request the errand waits in
        std::function<void()> start;
        const char* notice;
    } errands[] = {
        {"Shift+Del", "read=600000",
         [&] {
             form.findChild<QTreeView*>("ListView1")
                 ->setCurrentIndex(form.ResultModel()->index(1, 0));
             Child<QAction>(form, "N1")->trigger();
         },
         "파일을 삭제하지 못했습니다.\nx.jpg: "},
        {"save", "lookup=600000", [&] { Child<QAction>(form, "NSaveList")->trigger(); },
         "목록을 저장하지 못했습니다: "},
    };
    for (const auto& errand : errands) {
        form.BListClearClick();
        form.AddDuplicatePair(test::ListedUnder(root, root + "b/a.jpg"), 100000,
                              test::ListedUnder(root, root + "t/x.jpg"));
        HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
        ASSERT_TRUE(share.SetDelays(errand.held));
        QSignalSpy ended(&form, &TFormMain::ErrandEnded);
        test::BoxAnswerer boxes;
        errand.start();
        ASSERT_TRUE(form.ErrandRunning()) << errand.what;
        // The window takes input while the share holds the request.
        auto* edit = Child<QLineEdit>(form, "EditUserExt");
        edit->clear();
        edit->setFocus();
        QTest::keyClicks(edit, "png");
        EXPECT_EQ(edit->text(), QStringLiteral("png")) << errand.what;
        EXPECT_EQ(ended.count(), 0) << errand.what;

        ASSERT_TRUE(share.SetDelays("0"));
        ASSERT_TRUE(ended.wait(20000)) << errand.what;
        guard.Dismiss();
        EXPECT_FALSE(guard.Fired()) << errand.what;
        EXPECT_FALSE(form.ErrandRunning());
        ASSERT_EQ(boxes.seen.size(), 1U) << errand.what;
        EXPECT_TRUE(boxes.seen[0].text.startsWith(Q(errand.notice)))
            << errand.what << ": " << boxes.seen[0].text.toStdString();
        EXPECT_EQ(form.ResultModel()->rowCount(), 2) << errand.what;
        EXPECT_TRUE(std::filesystem::exists(dir / "source/t/x.jpg"));
    }
}

// Closing the window (a signal, the window manager) while a box or dialog of it
// is open answers that as cancelled: the window goes, nothing it asked is done,
// and nothing is left on screen to hold the program.
TEST_F(WindowDuringWork, ClosingWhileABoxIsOpenCancelsTheBox) {
    TempDir dir;
    const std::string a = dir.Write("b/a.jpg", "data");
    const std::string x = dir.Write("t/x.jpg", "data");
    const struct {
        const char* what;
        bool listed;
        std::function<void()> open;
    } boxes[] = {
        {"notice", false, [&] { form.BDeleteClick(); }},
        {"question", true, [&] { form.BDeleteClick(); }},
        {"help", false, [&] { form.SpeedButton3Click(); }},
    };
    for (const auto& box : boxes) {
        form.BListClearClick();
        if (box.listed) {
            form.AddDuplicatePair(test::ListedUnder(dir / "b/", a), 4,
                                  test::ListedUnder(dir / "t/", x));
        }
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        bool guardFired = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != nullptr) {
                closer.stop();
                form.close();
            }
        });
        closer.start(20);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            guardFired = true;
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        guard.start(10000);
        box.open();
        EXPECT_FALSE(guardFired) << box.what << ": the box outlived the window";
        EXPECT_FALSE(form.isVisible()) << box.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << box.what;
        EXPECT_FALSE(form.BatchRunning()) << box.what;
        EXPECT_TRUE(std::filesystem::exists(x)) << box.what;
    }
}

// Esc pressed in the main window before the progress window shows (a batch that
// waits for its first read) is its 취소: the file in hand is kept.
TEST_F(WindowDuringWork, EscBeforeTheProgressWindowShowsStopsTheBatch) {
    TempDir dir;
    dir.Write("source/b/a.jpg", test::PatternBytes(100000, 1));
    dir.Write("source/t/x.jpg", test::PatternBytes(100000, 1));
    const test::SlowShare share(dir / "source", dir / "share", 0);
    if (!share.Mounted()) {
        GTEST_SKIP() << share.Why();
    }
    const std::string root = std::filesystem::canonical(dir / "share").string() + "/";
    form.AddDuplicatePair(test::ListedUnder(root, root + "b/a.jpg"), 100000,
                          test::ListedUnder(root, root + "t/x.jpg"));
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    HangGuard guard(std::chrono::seconds(10), [&] { share.SetDelays("0"); });
    ASSERT_TRUE(share.SetDelays("read=600000"));
    QSignalSpy ended(&form, &TFormMain::BatchEnded);
    test::BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
    ASSERT_TRUE(form.BatchRunning());
    QApplication::setActiveWindow(&form);
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Escape);
    ASSERT_TRUE(share.SetDelays("0"));
    ASSERT_TRUE(ended.wait(20000));
    guard.Dismiss();
    EXPECT_TRUE(std::filesystem::exists(dir / "source/t/x.jpg"));
    EXPECT_EQ(form.ResultModel()->rowCount(), 2);
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("삭제를 취소했습니다.")) << boxes.seen[1].text.toStdString();
}

}  // namespace
}  // namespace pairsift
