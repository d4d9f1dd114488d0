/*
 * Drives the main window through the MainWindow fixture, which shows a new TFormMain for each
 * test. Several tests replace the real search with SetCheckRunner: the runner adds pairs through
 * SearchView on the check's thread, yields and sleeps, then returns a SearchOutcome or throws.
 * Tests start a check by button, key or BStartClick, wait for its end with CheckEnds (or with
 * QuitsOfItself where closing must end the event loop), and then read the result model, the labels
 * and the button states. Modal boxes are answered by BoxAnswerer or by timers that look for the
 * active modal widget, so they never block a test.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>
#include <QtTest/QTest>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "BoxAnswerer.h"
#include "ListedFiles.h"
#include "ResultListModel.h"
#include "RunningWork.h"
#include "ScratchDataHome.h"
#include "SignalClose.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Widgets.h"
#include "WorkEnd.h"
#include "core/SearchTexts.h"

namespace pairsift {
namespace {

using test::BoxAnswerer;
using test::CheckEnds;
using test::Child;
using test::PatternBytes;
using test::TempDir;

// Converts a UTF-8 literal to QString.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// Converts a std::string, such as a path built from a TempDir, to QString.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

class MainWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Reads the number, size and name cells of one model row as display strings, as a user sees
    // them.
    std::vector<QString> Row(int row) {
        std::vector<QString> cells;
        for (int c = 0; c < 3; ++c) {
            cells.push_back(model()->data(model()->index(row, c), Qt::DisplayRole).toString());
        }
        return cells;
    }
    ResultListModel* model() { return form.ResultModel(); }

    TFormMain form;
};

TEST_F(MainWindow, StartsWithItsDefaults) {
    EXPECT_EQ(form.objectName(), "FormMain");
    EXPECT_EQ(form.windowTitle(), Q("Pairsift - 중복파일 제거 프로그램 - Ver1.0"));
    // The designed size: 822 by 699.
    EXPECT_EQ(form.size(), QSize(822, 699));
    // Each control as a fresh window shows it: object name, property, value.
    const struct {
        const char* name;
        const char* property;
        QVariant value;
    } controls[] = {
        {"CBImage", "checked", true},
        {"CBVideo", "checked", true},
        {"CBAudio", "checked", false},
        {"CBZip", "checked", true},
        {"CBCompareMatchExt", "checked", true},
        {"CBTrash", "checked", true},
        {"CBTrash", "text", Q("휴지통으로 이동")},
        {"EditUserExt", "text", "exe msi "},
        {"EditStdFolder", "text", ""},
        {"EditTargetFolder", "text", ""},
        {"EditTargetFolder", "toolTip",
         Q("기준 폴더와 목적 폴더가 같으면 하나의 폴더  밑에 있는 모든 파일들의 중복 파일을 "
           "체크해 낼수 있습니다.")},
        {"LStatus", "text", "Ready"},
        {"LCompare", "text", ""},
        {"LStdFileCount", "text", Q("기준 파일수: 0")},
        {"LTargetFileCount", "text", Q("목적 파일수: 0")},
        {"LFileCount", "text", Q("찾은 갯수: 0")},
        {"LFileTotalSize", "text", Q("파일 용량: 0")},
        {"GroupBox1", "title", Q(" 검색 조건 ")},
        {"BDelete", "text", Q("목적 폴더의 중복 파일 일괄 삭제")},
        {"N1", "text", Q("파일 삭제 (&E)")},
        {"N2", "text", Q("목록에서만 삭제 (&D) ")},
        {"N1", "shortcut", QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
        {"N2", "shortcut", QKeySequence(Qt::Key_Delete)},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(Child<QObject>(form, c.name)->property(c.property), c.value)
            << c.name << "." << c.property;
    }
    const QStringList headers{"#No", "File Size", "File Name"};
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), headers[c]);
    }
    // Number and size as designed; the name takes the rest of the list's width.
    const auto* list = Child<QTreeView>(form, "ListView1");
    EXPECT_EQ(list->columnWidth(0), 50);
    EXPECT_EQ(list->columnWidth(1), 80);
    // The number and size columns take 50 + 80 = 130 pixels, so the name column gets the viewport
    // width less 130.
    EXPECT_EQ(list->columnWidth(2), list->viewport()->width() - 130);
}

// What a user sees in a fresh window, control by control, and what the window
// then asks a check for.
TEST_F(MainWindow, AFreshWindowAsksForTheDefaultCheck) {
    const struct {
        const char* name;
        bool checked;
    } switches[] = {
        {"CBImage", true}, {"CBVideo", true},           {"CBAudio", false},
        {"CBZip", true},   {"CBCompareMatchExt", true}, {"CBTrash", true},
    };
    for (const auto& w : switches) {
        EXPECT_EQ(Child<QCheckBox>(form, w.name)->isChecked(), w.checked) << w.name;
    }
    EXPECT_EQ(Child<QLineEdit>(form, "EditUserExt")->text(), QString("exe msi "));
    EXPECT_EQ(Child<QLineEdit>(form, "EditStdFolder")->text(), QString());
    EXPECT_EQ(Child<QLineEdit>(form, "EditTargetFolder")->text(), QString());

    // ReadRequest turns the controls into a SearchRequest; the switches above reach it as image,
    // video, audio, archive and sameExtensionOnly, and the edits' texts are passed on unchanged,
    // including the trailing space.
    const SearchRequest read = form.ReadRequest();
    EXPECT_TRUE(read.image && read.video && !read.audio && read.archive);
    EXPECT_TRUE(read.sameExtensionOnly);
    EXPECT_EQ(read.userExtensions, "exe msi ");
    EXPECT_EQ(read.baseFolder, "");
    EXPECT_EQ(read.targetFolder, "");
    // The advanced settings start closed and ask for none of these.
    EXPECT_FALSE(read.followLinks);
    EXPECT_FALSE(read.verifyContents);
}

TEST_F(MainWindow, TabOrderAndSpeedButtonsTakeNoFocus) {
    const std::vector<QWidget*> expected{Child<QLineEdit>(form, "EditTargetFolder"),
                                         Child<QCheckBox>(form, "CBImage"),
                                         Child<QCheckBox>(form, "CBVideo"),
                                         Child<QLineEdit>(form, "EditUserExt"),
                                         Child<QCheckBox>(form, "CBAudio"),
                                         Child<QCheckBox>(form, "CBCompareMatchExt"),
                                         Child<QCheckBox>(form, "CBTrash"),
                                         Child<QToolButton>(form, "BAdvanced"),
                                         Child<QCheckBox>(form, "CBZip"),
                                         Child<QPushButton>(form, "BDelete"),
                                         Child<QPushButton>(form, "BStart"),
                                         Child<QTreeView>(form, "ListView1"),
                                         Child<QLineEdit>(form, "EditStdFolder")};
    // Walks the focus chain from the base folder edit, keeping only widgets that take Tab focus
    // and are visible within the form. The last expected widget is the base edit itself, so the
    // chain must wrap around to where it started.
    std::vector<QWidget*> chain;
    QWidget* w = Child<QLineEdit>(form, "EditStdFolder");
    while (chain.size() < expected.size()) {
        w = w->nextInFocusChain();
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(&form)) {
            chain.push_back(w);
        }
    }
    EXPECT_EQ(chain, expected);
    // Shown, the advanced settings follow the button that shows them.
    Child<QToolButton>(form, "BAdvanced")->click();
    std::vector<QString> shown;
    w = Child<QToolButton>(form, "BAdvanced");
    while (shown.size() < 6) {
        w = w->nextInFocusChain();
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isVisibleTo(&form)) {
            shown.push_back(w->objectName());
        }
    }
    EXPECT_EQ(shown, (std::vector<QString>{"EditMinSize", "EditMaxSize", "EditExcludes", "CBVerify",
                                           "CBFollowLinks", "CBZip"}));
    // These buttons have no focus at all, so Tab skips them and a click leaves the focus where it
    // was.
    for (QPushButton* b :
         {Child<QPushButton>(form, "SpeedButton1"), Child<QPushButton>(form, "SpeedButton3"),
          Child<QPushButton>(form, "SpeedButton6"), Child<QPushButton>(form, "BListClear")}) {
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(MainWindow, ResizingKeepsTheRegionsInPlace) {
    form.resize(1000, 800);
    // processEvents lets the resize and the layout take effect before the geometries are read.
    QCoreApplication::processEvents();
    // At 1000 by 800 the help button sits 110 pixels from the right edge, the group box keeps 4
    // pixels on each side (4 + 992 + 4 = 1000), the bottom panel is 49 high (751 + 49 = 800), and
    // the list fills the height from 282 down to the panel's top.
    EXPECT_EQ(Child<QPushButton>(form, "SpeedButton3")->x(), 1000 - 110);
    EXPECT_EQ(Child<QGroupBox>(form, "GroupBox1")->geometry(), QRect(4, 50, 992, 181));
    EXPECT_EQ(Child<QFrame>(form, "Panel2")->geometry(), QRect(0, 751, 1000, 49));
    EXPECT_EQ(Child<QTreeView>(form, "ListView1")->geometry(), QRect(0, 282, 1000, 751 - 282));
}

// Every control inside its parent, and every text within its control.
std::vector<std::string> CutControls(const QWidget& window) {
    // Skips hidden and unnamed widgets, top-level ones and menus, whose popup geometry is not
    // meant to lie inside a parent; every other widget whose rectangle leaves its parent's
    // rectangle is named in the result.
    std::vector<std::string> cut;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (!w->isVisibleTo(&window) || w->objectName().isEmpty() || w->parentWidget() == nullptr ||
            qobject_cast<const QMenu*>(w) != nullptr) {
            continue;
        }
        const QRect inParent = w->parentWidget()->rect();
        if (!inParent.contains(w->geometry())) {
            cut.push_back(w->objectName().toStdString());
        }
    }
    return cut;
}

TEST_F(MainWindow, EveryNameAndNumberIsReadable) {
    // Nothing cut at the smallest size the window allows, nor at a large one.
    for (const QSize size : {form.minimumSize(), QSize(1600, 1000)}) {
        form.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.size(), size);
        EXPECT_EQ(CutControls(form), std::vector<std::string>{}) << size.width();
    }
    form.resize(300, 200);
    // A request below the minimum is clamped to the minimum size.
    EXPECT_EQ(form.size(), form.minimumSize()) << "no smaller than what the controls need";

    // The size column fits the largest size; the name column takes the rest.
    const std::string longName = "/" + std::string(300, 'd') + "/end-of-name.jpg";
    // 3221225472 bytes is the widest size here, shown as 3,221,225,472.
    model()->AddPair(ListedFile{"/b/a.jpg", 3, {}}, 3221225472U, ListedFile{longName, 3, {}});
    model()->AddPair(ListedFile{"/b/c.jpg", 3, {}}, 12, ListedFile{"/t/c.jpg", 3, {}});
    auto* list = Child<QTreeView>(form, "ListView1");
    form.resize(1600, 1000);
    QCoreApplication::processEvents();
    const int sizeWidth = list->columnWidth(ResultListModel::SizeColumn);
    // The size column must be wider than the pixel width of the largest size's text.
    EXPECT_GT(sizeWidth, list->fontMetrics().horizontalAdvance("3,221,225,472"));
    // The name column's left edge plus its width equals the viewport width: it ends exactly at the
    // right edge.
    EXPECT_EQ(list->header()->sectionViewportPosition(ResultListModel::NameColumn) +
                  list->columnWidth(ResultListModel::NameColumn),
              list->viewport()->width());
    EXPECT_EQ(list->textElideMode(), Qt::ElideMiddle) << "the file name stays in sight";
    // The whole path is the row's tooltip.
    const QPoint onRow = list->visualRect(model()->index(1, 2)).center();
    // A ToolTip help event sent straight to the viewport stands for a hover; QToolTip::text then
    // returns the tooltip being shown.
    QHelpEvent tip(QEvent::ToolTip, onRow, list->viewport()->mapToGlobal(onRow));
    QApplication::sendEvent(list->viewport(), &tip);
    EXPECT_TRUE(QToolTip::text().contains(Q(longName))) << QToolTip::text().toStdString();
    // A cleared list starts narrow again.
    model()->Clear();
    // After Clear the size column is narrower than it was, so its width follows the rows in the
    // list.
    EXPECT_LT(list->columnWidth(ResultListModel::SizeColumn), sizeWidth);
}

TEST_F(MainWindow, StartButtonNotices) {
    TempDir dir;
    const std::string file = dir.Write("file.jpg", "x");
    // The trash case needs dir/data to be the data home for the test's lifetime, with Trash/files
    // below it.
    const test::ScratchDataHome data(dir / "data");
    dir.Write("data/Trash/files/a.jpg", "x");
    // An empty base, a missing one, a file instead of a folder (which gets the same notice as a
    // missing one) and the trash's own files folder.
    const struct {
        QString base;
        QString notice;
    } cases[] = {
        {"", Q("기준 폴더를 선택하세요")},
        {Q(dir / "missing"), Q("없는 기준 폴더 명입니다. 제대로 선택하세요")},
        {Q(file), Q("없는 기준 폴더 명입니다. 제대로 선택하세요")},
        {Q(dir / "data/Trash/files"), Q("휴지통 안의 폴더는 기준 폴더로 쓸 수 없습니다.")},
    };
    for (const auto& c : cases) {
        Child<QLineEdit>(form, "EditStdFolder")->setText(c.base);
        // A new answerer for each case, so seen holds only that case's box.
        BoxAnswerer boxes;
        ASSERT_TRUE(CheckEnds(form, [&] { Child<QPushButton>(form, "BStart")->click(); }));
        ASSERT_EQ(boxes.seen.size(), 1U);
        EXPECT_EQ(boxes.seen[0].text, c.notice);
        EXPECT_EQ(boxes.seen[0].caption, Q("알림"));
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
        EXPECT_EQ(boxes.seen[0].owner, &form);
        // After a refused start, the start, delete and clear buttons are all left enabled.
        EXPECT_TRUE(Child<QPushButton>(form, "BStart")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(form, "BDelete")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(form, "BListClear")->isEnabled());
    }
}

TEST_F(MainWindow, CheckListsPairsWhileTheButtonsRest) {
    TempDir dir;
    // Three files of 12345 bytes share one pattern and two files of 10 bytes another: two base
    // files and three target files.
    const std::string one = PatternBytes(12345, 1);
    const std::string a = dir.Write("b/a.jpg", one);
    const std::string x = dir.Write("t/x.jpg", one);
    const std::string y = dir.Write("t/y.jpg", one);
    const std::string c = dir.Write("b/c.png", PatternBytes(10, 2));
    const std::string z = dir.Write("t/z.png", PatternBytes(10, 2));
    Child<QLineEdit>(form, "EditStdFolder")->setText(Q(dir / "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(Q(dir / "t"));

    std::vector<bool> enabledDuringCheck;
    QString startTextDuringCheck;
    ASSERT_TRUE(CheckEnds(form, [&] {
        form.BStartClick();
        // Read inside the action, right after BStartClick returns while the check still runs, so
        // these are the states during the check.
        enabledDuringCheck = {Child<QPushButton>(form, "BStart")->isEnabled(),
                              Child<QPushButton>(form, "BDelete")->isEnabled(),
                              Child<QPushButton>(form, "BListClear")->isEnabled(),
                              Child<QPushButton>(form, "SpeedButton1")->isEnabled()};
        startTextDuringCheck = Child<QPushButton>(form, "BStart")->text();
    }));
    // The start button stays live as the stop.
    EXPECT_EQ(enabledDuringCheck, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(startTextDuringCheck, Q("검사 중지"));
    EXPECT_EQ(Child<QPushButton>(form, "BStart")->text(), Q("검사 시작"));
    EXPECT_TRUE(Child<QPushButton>(form, "BStart")->isEnabled() &&
                Child<QPushButton>(form, "BDelete")->isEnabled() &&
                Child<QPushButton>(form, "BListClear")->isEnabled());

    // Three pairs of two rows each: a with x, a with y, c with z. The second row of a pair leaves
    // the number and size empty.
    ASSERT_EQ(model()->rowCount(), 6);
    EXPECT_EQ(Row(0), (std::vector<QString>{"1", "12,345", Q(a)}));
    EXPECT_EQ(Row(1), (std::vector<QString>{"", "", Q(x)}));
    EXPECT_EQ(Row(2), (std::vector<QString>{"2", "12,345", Q(a)}));
    EXPECT_EQ(Row(3), (std::vector<QString>{"", "", Q(y)}));
    EXPECT_EQ(Row(4), (std::vector<QString>{"3", "10", Q(c)}));
    EXPECT_EQ(Row(5), (std::vector<QString>{"", "", Q(z)}));
    EXPECT_EQ(Child<QLabel>(form, "LStdFileCount")->text(), Q("기준 파일수: 2"));
    EXPECT_EQ(Child<QLabel>(form, "LTargetFileCount")->text(), Q("목적 파일수: 3"));
    EXPECT_EQ(Child<QLabel>(form, "LFileCount")->text(), Q("찾은 갯수: 3"));
    // The target duplicates' sizes are added: 12345 + 12345 + 10 = 24,700.
    EXPECT_EQ(Child<QLabel>(form, "LFileTotalSize")->text(), Q("파일 용량: 24,700"));
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업 완료 !"));
    EXPECT_TRUE(Child<QLabel>(form, "LCompare")->text().isEmpty());

    // 4294967396 is 2 to the power 32 plus 100; shown in full, it proves the total is not held in
    // 32 bits.
    form.ShowCounts(1, 1, 1, 4294967396ULL);  // totals past 4 GiB do not wrap
    EXPECT_EQ(Child<QLabel>(form, "LFileTotalSize")->text(), Q("파일 용량: 4,294,967,396"));

    // Clearing the list resets the size total but leaves the status of the last check.
    Child<QPushButton>(form, "BListClear")->click();
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_EQ(Child<QLabel>(form, "LFileTotalSize")->text(), Q("파일 용량: 0"));
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업 완료 !"));
}

TEST_F(MainWindow, EmptyTargetIsFilledWithTheBase) {
    TempDir dir;
    dir.Write("tree/a.jpg", "same");
    dir.Write("tree/b.jpg", "same");
    // The two trailing spaces are trimmed, and the empty target edit is filled with the trimmed
    // base path.
    Child<QLineEdit>(form, "EditStdFolder")->setText(Q(dir / "tree") + "  ");
    ASSERT_TRUE(CheckEnds(form));
    EXPECT_EQ(Child<QLineEdit>(form, "EditTargetFolder")->text(), Q(dir / "tree"));
    EXPECT_EQ(model()->rowCount(), 2);
}

TEST_F(MainWindow, RowsRemovedDuringACheckShiftLaterNumbers) {
    // The check waits for the window to drop a row of its first pair before it
    // finds the second.
    std::atomic<bool> removed{false};
    // Adds the first pair, repaints, then waits, yielding to the window, until the GUI thread has
    // removed a row; the stop request lets a failed test end the wait.
    form.SetCheckRunner([&](SearchView& view, std::stop_token stop) {
        view.AddDuplicatePair(ListedFile{"/b/a.jpg", 3, {}}, 4, ListedFile{"/t/x.jpg", 3, {}});
        view.RepaintWindow();
        while (!removed && !stop.stop_requested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            view.Yield();
        }
        view.AddDuplicatePair(ListedFile{"/b/c.jpg", 3, {}}, 4, ListedFile{"/t/z.jpg", 3, {}});
        return SearchOutcome::Completed;
    });
    // A zero-interval timer runs on each pass of the GUI event loop and removes row 0 once both
    // rows of the first pair are shown.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!removed && model()->rowCount() == 2) {
            model()->RemoveRow(0);  // one row of the first pair
            removed = true;
        }
    });
    poll.start(0);
    ASSERT_TRUE(CheckEnds(form));
    ASSERT_TRUE(removed);
    ASSERT_EQ(model()->rowCount(), 3);
    // After the removal the rows are x, c and z; c is the first row of the second pair.
    EXPECT_EQ(Row(1)[0], "2");  // (1 + 1) / 2 + 1: unchanged by one removed row
    EXPECT_EQ(Row(2)[2], "/t/z.jpg");
}

TEST_F(MainWindow, FolderPickerFillsTheEditOrLeavesIt) {
    QString seenSeed;
    std::optional<QString> answer = QString("/chosen/folder");
    // The picker is replaced by a lambda that records the seed it is given and returns answer; an
    // empty optional stands for a cancelled dialog.
    form.SetFolderPicker([&](const QString& seed) {
        seenSeed = seed;
        return answer;
    });
    Child<QLineEdit>(form, "EditStdFolder")->setText("/no/such/folder");
    Child<QPushButton>(form, "SpeedButton1")->click();
    // The seed is the edit's text as it stands, even for a folder that does not exist.
    EXPECT_EQ(seenSeed, "/no/such/folder");
    EXPECT_EQ(Child<QLineEdit>(form, "EditStdFolder")->text(), "/chosen/folder");

    // With the answer reset, the target picker is cancelled and its edit keeps its text.
    answer.reset();
    Child<QLineEdit>(form, "EditTargetFolder")->setText("kept");
    Child<QPushButton>(form, "SpeedButton2")->click();
    EXPECT_EQ(Child<QLineEdit>(form, "EditTargetFolder")->text(), "kept");

    // A path of 601 characters must reach the edit whole.
    const QString longPath = "/" + QString(600, 'p');  // no 256-byte limit
    answer = longPath;
    Child<QPushButton>(form, "SpeedButton2")->click();
    EXPECT_EQ(Child<QLineEdit>(form, "EditTargetFolder")->text(), longPath);

    // Together these three buttons empty both folder edits and the extension edit.
    Child<QPushButton>(form, "SpeedButton4")->click();
    Child<QPushButton>(form, "SpeedButton5")->click();
    Child<QPushButton>(form, "SpeedButton6")->click();
    EXPECT_TRUE(Child<QLineEdit>(form, "EditTargetFolder")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(form, "EditStdFolder")->text().isEmpty());
    EXPECT_TRUE(Child<QLineEdit>(form, "EditUserExt")->text().isEmpty());
}

// A check that finds a pair every millisecond until it is stopped, as a check of
// a large tree goes on.
SearchOutcome EndlessPairs(SearchView& view, const std::stop_token& stop) {
    // Clears the list and sets a working status, then adds pair i with size 100 + i, yields and
    // sleeps 1 ms, until a stop is requested. It only ever returns Stopped.
    view.ClearResults();
    view.SetStatus("파일 비교 작업 중...");
    for (std::uint64_t i = 0; !stop.stop_requested(); ++i) {
        const std::string name = std::to_string(i) + ".jpg";
        view.AddDuplicatePair(ListedFile{"/b/" + name, 3, {}}, 100 + i,
                              ListedFile{"/t/" + name, 3, {}});
        view.Yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SearchOutcome::Stopped;
}

TEST_F(MainWindow, AStopKeepsTheRowsFoundAndSaysSo) {
    form.SetCheckRunner(EndlessPairs);
    // Two ways to stop: the start button, which is the stop button during a check, and Esc pressed
    // in an edit.
    const struct {
        const char* how;
        std::function<void()> stop;
    } ways[] = {
        {"start button", [&] { Child<QPushButton>(form, "BStart")->click(); }},
        {"Esc", [&] { QTest::keyClick(Child<QLineEdit>(form, "EditUserExt"), Qt::Key_Escape); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // The focus starts on an edit, so the last check shows the stop moved it to the start
        // button.
        Child<QLineEdit>(form, "EditUserExt")->setFocus();
        // The list is emptied so this round's row count is not mixed with the last one's.
        model()->Clear();  // the last round's rows
        // Stopped once rows came.
        QTimer poll;
        // The timer stops itself before stopping the check, so the stop is sent only once;
        // RowsAdded above zero means the first pair has arrived.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (model()->RowsAdded() > 0) {
                poll.stop();
                way.stop();
            }
        });
        poll.start(0);
        ASSERT_TRUE(CheckEnds(form));
        const int rows = model()->rowCount();
        EXPECT_GT(rows, 0);
        EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업을 중지했습니다."));
        // Two rows per pair, so the count label shows rows / 2.
        EXPECT_EQ(Child<QLabel>(form, "LFileCount")->text(),
                  Q("찾은 갯수: ") + QString::number(rows / 2));
        // Nothing the stopped check sends later reaches the window.
        QTest::qWait(100);
        EXPECT_EQ(model()->rowCount(), rows);
        EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업을 중지했습니다."));
        EXPECT_EQ(Child<QPushButton>(form, "BStart")->text(), Q("검사 시작"));
        EXPECT_TRUE(Child<QPushButton>(form, "BStart")->isEnabled() &&
                    Child<QPushButton>(form, "BDelete")->isEnabled() &&
                    Child<QPushButton>(form, "BListClear")->isEnabled());
        EXPECT_TRUE(Child<QPushButton>(form, "BStart")->hasFocus());
    }
}

// A stopped check whose thread still waits for the disk: a newer check runs
// meanwhile, and nothing the old one sends once it wakes reaches the window.
TEST_F(MainWindow, AStoppedCheckThatWakesLateNeverReachesANewerOnesList) {
    // Shared between the test and the runner's thread, hence atomic: wake lets the old runner go
    // on, woke says it has sent everything.
    std::atomic<bool> wake{false};
    std::atomic<bool> woke{false};
    form.SetCheckRunner([&](SearchView& view, std::stop_token) {
        while (!wake) {  // deaf to the stop, as a call hanging in the system is
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        view.ClearResults();
        view.AddDuplicatePair(ListedFile{"/old/a.jpg", 3, {}}, 4, ListedFile{"/old/b.jpg", 3, {}});
        view.SetStatus("old");
        view.NoteUnreadable("/old/shut", "Permission denied");
        woke = true;
        return SearchOutcome::Completed;
    });
    ASSERT_TRUE(CheckEnds(form, [&] {
        // Started and stopped at once; CheckEnds still returns although the runner's thread stays
        // blocked in its loop.
        form.BStartClick();
        form.StopCheck();
    }));
    // The second runner runs its whole check while the first one's thread is still blocked.
    form.SetCheckRunner([](SearchView& view, std::stop_token) {
        view.ClearResults();
        view.AddDuplicatePair(ListedFile{"/new/a.jpg", 3, {}}, 4, ListedFile{"/new/b.jpg", 3, {}});
        view.SetStatus("new");
        return SearchOutcome::Completed;
    });
    ASSERT_TRUE(CheckEnds(form));
    wake = true;
    // Waits up to 20 seconds for the old runner to have sent its pair, status and unreadable note.
    QTRY_VERIFY_WITH_TIMEOUT(woke.load(), 20000);
    QTest::qWait(100);  // what the old one sent, had it been let through
    // Only the new check's two rows and status are shown, and the old unreadable note left no
    // tooltip.
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(Row(0)[2].toStdString(), "/new/a.jpg");
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text().toStdString(), "new");
    EXPECT_TRUE(Child<QLabel>(form, "LCompare")->toolTip().isEmpty());
}

TEST_F(MainWindow, ClosingDuringACheckStopsItAndClosesAtOnce) {
    form.SetCheckRunner(EndlessPairs);
    bool hiddenAtOnce = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (model()->RowsAdded() > 0) {
            poll.stop();
            // isVisible is read right after close, while the check's thread may still be running.
            form.close();
            hiddenAtOnce = !form.isVisible();
        }
    });
    poll.start(0);
    ASSERT_TRUE(CheckEnds(form));
    EXPECT_TRUE(hiddenAtOnce);
    // After the end, no check is left running.
    EXPECT_FALSE(form.Searching());
    EXPECT_FALSE(form.isVisible());
}

// Runs the application's event loop, started by start, until the program quits:
// true when it quit of itself, false when the hang guard had to end it.
bool QuitsOfItself(const std::function<void()>& start) {
    // Exit code 3 tells the guard's exit apart from a normal quit.
    constexpr int kHung = 3;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(kHung); });
    // The guard ends a hung event loop after 20 seconds.
    guard.start(20000);
    // Queued with a zero timer, so start runs inside exec rather than before it.
    QTimer::singleShot(0, qApp, start);
    return QApplication::exec() != kHung;
}

// Closing the window while the check or a batch runs on its thread ends the
// program, not just the window; the batch loses nothing. SIGTERM (a logout) and
// SIGINT close it the same way instead of killing it in the middle of a proof.
TEST_F(MainWindow, ClosingDuringACheckOrABatchEndsTheProgram) {
    // Kept for the whole test, so the SIGTERM and SIGINT raised below reach the form as a close.
    const SignalClose closer(&form);
    const struct {
        const char* how;
        std::function<void()> close;
    } ways[] = {
        {"the close box", [&] { form.close(); }},
        {"SIGTERM", [] { std::raise(SIGTERM); }},
        {"SIGINT", [] { std::raise(SIGINT); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        // A new folder and data home for each way, so one way's files cannot affect the next.
        TempDir dir;
        const test::ScratchDataHome home(dir / "data");
        form.SetCheckRunner(EndlessPairs);
        // Shown again, because the previous way closed the window.
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        {
            SCOPED_TRACE("during a check");
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (model()->RowsAdded() > 0) {
                    poll.stop();
                    way.close();
                }
            });
            poll.start(0);
            EXPECT_TRUE(QuitsOfItself([&] { form.BStartClick(); }));
            EXPECT_FALSE(form.Searching());
            EXPECT_FALSE(form.isVisible());
        }
        {
            SCOPED_TRACE("during a batch");
            // Two equal files of 1 GiB, holes on disk: a compare long enough to close in.
            const std::string big = dir.Write("b/big.mp4", "");
            const std::string bigCopy = dir.Write("t/big.mp4", "");
            for (const std::string& file : {big, bigCopy}) {
                std::filesystem::resize_file(file, std::uintmax_t{1} << 30);
            }
            model()->Clear();
            form.AddDuplicatePair(test::ListedUnder(dir.Path(), big), std::uintmax_t{1} << 30,
                                  test::ListedUnder(dir.Path(), bigCopy));
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            // Answers the batch deletion's confirmation with Yes.
            BoxAnswerer boxes({QMessageBox::Yes});
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                // The progress bar is found by type anywhere under the form; a value above its
                // minimum means the compare has begun.
                const auto* bar = form.findChild<QProgressBar*>();
                if (bar != nullptr && bar->value() > bar->minimum()) {
                    poll.stop();
                    way.close();  // within the compare of the big file
                }
            });
            poll.start(0);
            EXPECT_TRUE(QuitsOfItself([&] { Child<QPushButton>(form, "BDelete")->click(); }));
            EXPECT_FALSE(form.isVisible());
            // As the program does before it ends: the file in hand is finished or
            // put back. Then the batch's end reaches the window.
            EXPECT_TRUE(RunningWork::AwaitFilesInHand(std::chrono::seconds(10)));
            // The batch may already have ended; only a running one is awaited.
            if (form.BatchRunning()) {
                EXPECT_TRUE(test::BatchEnds(form, [] {}));
            }
            // Both big files still exist, and no file under a private name is left in the target
            // folder.
            EXPECT_TRUE(std::filesystem::exists(big) && std::filesystem::exists(bigCopy));
            for (const auto& entry : std::filesystem::directory_iterator(dir / "t")) {
                EXPECT_FALSE(entry.path().filename().string().starts_with(".pairsift-"))
                    << entry.path();
            }
        }
    }
}

// Checks file permissions as nobody (65534) on this thread and the threads it
// starts, for as long as it lives; as an ordinary user it changes nothing.
class FilesAsNobody {
  public:
    FilesAsNobody() {
        // Root's file access ignores permission bits, so a folder made unreadable would still be
        // read; only as root is the file system identity changed.
        if (geteuid() == 0) {
            setfsuid(65534);
            setfsgid(65534);
        }
    }
    // Not copyable, so the identity is restored once, by one destructor.
    FilesAsNobody(const FilesAsNobody&) = delete;
    FilesAsNobody& operator=(const FilesAsNobody&) = delete;
    ~FilesAsNobody() {
        if (geteuid() == 0) {
            setfsuid(0);
            setfsgid(0);
        }
    }
};

TEST_F(MainWindow, WhatACheckCouldNotReadIsCountedAndNamed) {
    TempDir dir;
    // The temporary folder is opened to others, so nobody can reach into it; only the shut folder
    // is closed.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms(0755));
    dir.Write("b/a.jpg", "same");
    dir.Write("b/shut/hidden.jpg", "same");
    dir.Write("t/x.jpg", "same");
    // Mode 0 takes every permission from the shut folder.
    ASSERT_EQ(chmod((dir / "b/shut").c_str(), 0), 0);
    Child<QLineEdit>(form, "EditStdFolder")->setText(Q(dir / "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(Q(dir / "t"));
    ASSERT_TRUE(CheckEnds(form, [&] {
        // The check's thread, started meanwhile, keeps its permissions.
        const FilesAsNobody nobody;
        form.BStartClick();
    }));
    // Restored so the folder can be read and removed again.
    chmod((dir / "b/shut").c_str(), 0755);
    // a.jpg and x.jpg form the one pair; the hidden file was never read.
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업 완료 !"))
        << "the status as ever";
    EXPECT_EQ(Child<QLabel>(form, "LCompare")->text(), Q("읽지 못한 폴더나 파일: 1개"));
    const QString tip = Child<QLabel>(form, "LCompare")->toolTip();
    EXPECT_TRUE(tip.contains(Q(dir / "b/shut"))) << tip.toStdString();
    // The tooltip names the shut folder and the system's text for EACCES.
    EXPECT_TRUE(tip.contains(Q(std::strerror(EACCES)))) << tip.toStdString();

    // The next check that reads everything says nothing of it.
    ASSERT_TRUE(CheckEnds(form));
    EXPECT_TRUE(Child<QLabel>(form, "LCompare")->text().isEmpty());
    EXPECT_TRUE(Child<QLabel>(form, "LCompare")->toolTip().isEmpty());
}

// A check that ends in a box while the walk's figure still waits to be sent: the
// user reads the box past the check's end, and what was left out stays on show.
TEST_F(MainWindow, AnEndInABoxLeavesWhatWasLeftOutOnShow) {
    // Two endings: a warning with Warned, or an exception.
    const struct {
        const char* how;
        SearchOutcome (*run)(SearchView&);
    } endings[] = {
        {"warned",
         [](SearchView& view) {
             view.Warn(texts::kNoBaseFiles);
             return SearchOutcome::Warned;
         }},
        {"failed", [](SearchView&) -> SearchOutcome { throw std::runtime_error("failed"); }},
    };
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.how);
        // The runner copies the ending's function pointer. It notes an unreadable folder and a
        // listed count of 3 before ending, so the unreadable figure is still waiting to be shown
        // when the box appears.
        form.SetCheckRunner([run = ending.run](SearchView& view, std::stop_token) {
            view.SetStatus(texts::kStatusListing);
            view.RepaintWindow();
            view.NoteUnreadable("/b/shut", "Permission denied");
            view.ShowListedCount(3);
            return run(view);
        });
        QTimer reader;
        // A box is accepted only once the check is over, as a user who reads the box after the
        // check ended.
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box != nullptr && !form.Searching()) {
                box->accept();
            }
        });
        reader.start(5);
        ASSERT_TRUE(CheckEnds(form));
        // Waits up to 20 seconds for the box to close, then 50 ms for any late updates.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == nullptr, 20000);
        QTest::qWait(50);
        // The unreadable count sent before the box is still shown.
        EXPECT_EQ(Child<QLabel>(form, "LCompare")->text().toStdString(),
                  "읽지 못한 폴더나 파일: 1개");
    }
}

// A file a deletion cut short left under a private name goes back under its own
// name and is listed there; one whose name was taken meanwhile is named in the
// same list as the files a check could not read.
TEST_F(MainWindow, FilesLeftUnderAPrivateNameArePutBackOrNamed) {
    TempDir dir;
    dir.Write("b/a.jpg", "same");
    // x.jpg is free, so the hidden x file can go back under that name; y.jpg exists with other
    // contents, so the hidden y file must stay under its private name.
    dir.Write("t/.pairsift-deleting-0123456789abcdef-x.jpg", "same");
    dir.Write("t/y.jpg", "other");
    const std::string taken = dir.Write("t/.pairsift-deleting-0123456789abcdef-y.jpg", "same");
    Child<QLineEdit>(form, "EditStdFolder")->setText(Q(dir / "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(Q(dir / "t"));
    ASSERT_TRUE(CheckEnds(form));
    EXPECT_TRUE(std::filesystem::exists(dir / "t/x.jpg"));
    // Two pairs, both with b/a.jpg, since all three files hold the same contents.
    EXPECT_EQ(form.ResultModel()->rowCount(), 4);  // x.jpg, and the one left hidden
    // The one file that could not go back is counted as unreadable.
    EXPECT_EQ(Child<QLabel>(form, "LCompare")->text(), Q("읽지 못한 폴더나 파일: 1개"));
    const QString tip = Child<QLabel>(form, "LCompare")->toolTip();
    EXPECT_TRUE(tip.contains(Q(taken) + Q(": 중단된 삭제가 숨은 이름으로 남긴 파일입니다. 원래 "
                                          "이름의 파일이 이미 있어 되돌리지 못했습니다.")))
        << tip.toStdString();
}

TEST_F(MainWindow, AnExceptionInAHandlerDuringACheckIsShownAndTheCheckGoesOn) {
    TempDir dir;
    dir.Write("tree/a.jpg", "same");
    dir.Write("tree/b.jpg", "same");
    Child<QLineEdit>(form, "EditStdFolder")->setText(Q(dir / "tree"));
    BoxAnswerer boxes;
    // A zero timer throws from a handler on the GUI thread while the check runs.
    QTimer::singleShot(0, &form, [] { throw std::runtime_error("handler failed"); });
    ASSERT_TRUE(CheckEnds(form));
    // Exactly one Critical box carrying the exception's text, while the check still lists its pair
    // and ends as completed.
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text, "handler failed");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("검사 작업 완료 !"));
}

TEST_F(MainWindow, HelpButtonShowsAFreshModalHelpWindow) {
    // Round 0 closes the dialog with its button, round 1 with the close box.
    for (int round = 0; round < 2; ++round) {
        // A QPointer turns null when the dialog is deleted, so a null pointer after the click
        // proves it was freed.
        QPointer<TFormHelp> seen;
        bool found = false;
        // Runs inside the dialog's modal loop, where the dialog is the active modal widget; it
        // must be modal and parented to the form.
        QTimer::singleShot(0, &form, [&] {
            seen = qobject_cast<TFormHelp*>(QApplication::activeModalWidget());
            found = seen != nullptr && seen->isModal() && seen->parentWidget() == &form;
            if (seen) {
                if (round == 0) {
                    Child<QPushButton>(*seen, "BitBtn1")->click();
                } else {
                    seen->close();  // the close box
                }
            }
        });
        // The click returns only after the dialog's loop has ended.
        Child<QPushButton>(form, "SpeedButton3")->click();
        EXPECT_TRUE(found);
        EXPECT_TRUE(seen.isNull()) << "freed after closing";
    }
}

TEST_F(MainWindow, ACheckThatFailsSaysSoAndKeepsItsRows) {
    // One pair is added before bad_alloc is thrown.
    form.SetCheckRunner([](SearchView& view, std::stop_token) -> SearchOutcome {
        view.SetStatus("파일 비교 작업 중...");
        view.AddDuplicatePair(ListedFile{"/b/a.jpg", 3, {}}, 4, ListedFile{"/t/x.jpg", 3, {}});
        throw std::bad_alloc();
    });
    BoxAnswerer boxes;
    ASSERT_TRUE(CheckEnds(form, [&] { Child<QPushButton>(form, "BStart")->click(); }));
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text, "std::bad_alloc");
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes.seen[0].caption, "Pairsift");
    // The pair found before the failure stays listed, and the three buttons are enabled again.
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(Child<QPushButton>(form, "BStart")->isEnabled() &&
                Child<QPushButton>(form, "BDelete")->isEnabled() &&
                Child<QPushButton>(form, "BListClear")->isEnabled());
}

TEST_F(MainWindow, TheFolderPickerOpensAtHomeForAnythingButAFolder) {
    TempDir dir;
    const QString visited = QString::fromStdString(dir.MakeDir("visited"));
    // A second window without SetFolderPicker, so clicking its picker button opens a real
    // QFileDialog.
    TFormMain real;  // with the program's own picker
    QStringList opened;
    QTimer poll;
    // Every 5 ms, a file dialog that has opened has its folder recorded and is rejected.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            opened << QDir(dialog->directory()).absolutePath();
            dialog->reject();
        }
    });
    poll.start(5);
    // An existing folder opens the dialog there; a missing folder or an empty edit opens it at the
    // home folder.
    const struct {
        QString seed;
        QString opensAt;
    } cases[] = {
        {visited, QDir(visited).absolutePath()},
        {"/no/such/folder", QDir::homePath()},  // not where the last picker was
        {"", QDir::homePath()},
    };
    for (const auto& c : cases) {
        Child<QLineEdit>(real, "EditStdFolder")->setText(c.seed);
        opened.clear();
        Child<QPushButton>(real, "SpeedButton1")->click();
        // Exactly one dialog per click.
        ASSERT_EQ(opened.size(), 1) << c.seed.toStdString();
        EXPECT_EQ(opened[0], QDir(c.opensAt).absolutePath()) << c.seed.toStdString();
        EXPECT_EQ(Child<QLineEdit>(real, "EditStdFolder")->text(),
                  c.seed);  // cancelled: left as it was
    }
}

}  // namespace
}  // namespace pairsift
