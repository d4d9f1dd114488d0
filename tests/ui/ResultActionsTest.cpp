#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QDesktopServices>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest/QTest>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "BoxAnswerer.h"
#include "CsvReader.h"
#include "KeptReasons.h"
#include "ListedFiles.h"
#include "RemovalHook.h"
#include "ResultListModel.h"
#include "ScratchDataHome.h"
#include "ScratchMount.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Undeletable.h"
#include "Widgets.h"
#include "WorkEnd.h"
#include "deletion/DeletionRule.h"
#include "platform/Platform.h"
#include "platform/ReadOnlyFile.h"
#include "platform/SharedData.h"

namespace pairsift {
namespace {

using test::BoxAnswerer;
using test::Child;
using test::TempDir;
namespace fs = std::filesystem;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Calls act whenever the window answers input while a batch runs (from its first
// progress report on), until act returns true.
class DuringBatch {
  public:
    DuringBatch(TFormMain& form, std::function<bool(QDialog&)> act) {
        QObject::connect(&timer_, &QTimer::timeout, [this, &form, act = std::move(act)] {
            auto* window = form.findChild<QDialog*>("BatchDeleteProgress");
            if (window != nullptr && !done) {
                done = act(*window);
            }
        });
        timer_.start(0);
    }
    DuringBatch(const DuringBatch&) = delete;
    DuringBatch& operator=(const DuringBatch&) = delete;
    bool done = false;

  private:
    QTimer timer_;
};

// Receives what the window asks the desktop to open.
class OpenCatcher : public QObject {
    Q_OBJECT
  public:
    QList<QUrl> opened;
  public slots:
    void open(const QUrl& url) { opened.push_back(url); }
};

class ResultActions : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        FocusList();
    }

    void FocusList() {
        QApplication::setActiveWindow(&form);
        Child<QTreeView>(form, "ListView1")->setFocus();
    }

    // Two pairs of real files: (a, x) and (a, y).
    void AddTwoPairs() {
        a = dir.Write("b/a.jpg", "data");
        x = dir.Write("t/x.jpg", "data");
        y = dir.Write("t/y.jpg", "data");
        AddPair(a, x);
        AddPair(a, y);
    }
    // A pair of files under dir, as a check would list them.
    void AddPair(const std::string& base, const std::string& target) {
        form.AddDuplicatePair(test::ListedUnder(dir.Path(), base), fs::file_size(base),
                              test::ListedUnder(dir.Path(), target));
    }
    void Select(int row) {
        Child<QTreeView>(form, "ListView1")
            ->selectionModel()
            ->select(model()->index(row, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    ResultListModel* model() { return form.ResultModel(); }
    // The row showing path (the first one), or -1.
    int RowOf(const std::string& path) {
        for (int row = 0; row < model()->rowCount(); ++row) {
            if (model()->Path(row) == path) {
                return row;
            }
        }
        return -1;
    }
    QVariant Look(const std::string& path, Qt::ItemDataRole role, int column = 2) {
        return model()->data(model()->index(RowOf(path), column), role);
    }
    QString Status() { return Child<QLabel>(form, "LStatus")->text(); }
    // The batch-delete button, and the batch it starts to its end, if it starts one.
    void BatchDelete() {
        test::BatchEnds(form, [this] { Child<QPushButton>(form, "BDelete")->click(); });
    }

    TempDir dir;
    // Deleting moves to the Trash by default: a scratch one.
    test::ScratchDataHome dataHome{dir / "data"};
    TFormMain form;
    std::string a, x, y;
};

TEST_F(ResultActions, BatchDeleteAsksThenDeletesTargetCopiesOnly) {
    AddTwoPairs();
    const struct {
        bool trash;
        const char* question;
    } questions[] = {
        {false, "정말로 목적폴더의 중복 파일을 모두 삭제하시겠습니까?"},
        {true, "정말로 목적폴더의 중복 파일을 모두 휴지통으로 옮기시겠습니까?"},
    };
    for (const auto& q : questions) {
        Child<QCheckBox>(form, "CBTrash")->setChecked(q.trash);
        BoxAnswerer boxes({QMessageBox::No});
        BatchDelete();
        ASSERT_EQ(boxes.seen.size(), 1U);
        EXPECT_EQ(boxes.seen[0].text, Q(q.question));
        EXPECT_EQ(boxes.seen[0].caption, Q("확인"));
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Question);
        EXPECT_EQ(boxes.seen[0].defaultButton, QMessageBox::Yes);
        EXPECT_TRUE(boxes.seen[0].buttons.contains(Q("예(&Y)")))
            << boxes.seen[0].buttons.join(',').toStdString();
        EXPECT_EQ(model()->rowCount(), 4);
        EXPECT_TRUE(fs::exists(x) && fs::exists(y));
    }
    form.ShowCounts(1, 2, 2, 8);
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
        EXPECT_EQ(boxes.seen.size(), 1U);  // nothing kept: no notice
    }
    EXPECT_EQ(Status(), Q("중복 파일 2개를 휴지통으로 옮겼습니다."));
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->Caption(0), "1");
    EXPECT_EQ(model()->Caption(1), "2");
    EXPECT_EQ(Child<QLabel>(form, "LFileCount")->text(), Q("찾은 갯수: 2"));  // counters stay

    // Only base rows left: asked, and nothing changes.
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    EXPECT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(ResultActions, ABatchMovedToTheTrashIsTakenBack) {
    AddTwoPairs();
    const std::string z = dir.Write("t/z.jpg", "data");
    AddPair(a, z);
    const auto inode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? st.st_ino : ino_t{0};
    };
    const ino_t xInode = inode(x);
    auto* undo = Child<QAction>(form, "NUndoBatch");
    EXPECT_FALSE(undo->isEnabled()) << "nothing to take back yet";
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    ASSERT_EQ(model()->rowCount(), 3);
    ASSERT_TRUE(undo->isEnabled());
    EXPECT_TRUE(Child<QMenu>(form, "PopupMenu1")->actions().contains(undo));
    EXPECT_EQ(undo->text(), Q("일괄 삭제 되돌리기"));

    // Meanwhile another file took z's place: z stays in the Trash, and the
    // notice says so; x and y go back by Ctrl+Z, with their rows.
    dir.Write("t/z.jpg", "new");
    BoxAnswerer boxes;
    FocusList();
    ASSERT_TRUE(test::BatchEnds(form, [&] {
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Z, Qt::ControlModifier);
    }));
    EXPECT_EQ(test::Slurp(x), "data");
    EXPECT_EQ(inode(x), xInode) << "moved back, not copied";
    EXPECT_EQ(test::Slurp(y), "data");
    EXPECT_FALSE(fs::exists(dir / "data/Trash/files/x.jpg") ||
                 fs::exists(dir / "data/Trash/info/x.jpg.trashinfo"));
    EXPECT_EQ(test::Slurp(z), "new");
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/z.jpg") &&
                fs::exists(dir / "data/Trash/info/z.jpg.trashinfo"));
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_TRUE(boxes.seen[0].text.startsWith(Q("휴지통에 남은 파일이 1개 있습니다.")));
    EXPECT_TRUE(boxes.seen[0].text.contains(
        QString::fromStdString(z + ": 같은 이름의 파일이 이미 있습니다.")))
        << boxes.seen[0].text.toStdString();
    EXPECT_EQ(Status(), Q("중복 파일 2개를 휴지통에서 되돌렸습니다."));
    // Each target row is back under its base row.
    ASSERT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(model()->Path(1), x);
    EXPECT_EQ(model()->Path(3), y);
    EXPECT_EQ(RowOf(z), -1);
    EXPECT_FALSE(undo->isEnabled()) << "taken back once";
}

// A copy that lay in the Trash is removed for good by a batch that moves the
// others there: the undo takes back the others, each with its own row.
TEST_F(ResultActions, ACopyInTheTrashIsRemovedForGoodAndNotTakenBack) {
    a = dir.Write("b/a.jpg", "data");
    const std::string trashed = dir.Write("data/Trash/files/w.jpg", "data");
    dir.Write("data/Trash/info/w.jpg.trashinfo", "[Trash Info]\n");
    x = dir.Write("t/x.jpg", "data");
    AddPair(a, trashed);
    AddPair(a, x);
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    EXPECT_FALSE(fs::exists(trashed) || fs::exists(dir / "data/Trash/info/w.jpg.trashinfo"));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/x.jpg"));
    // The status promises no way back for the copy that went for good.
    EXPECT_EQ(Status(), Q("중복 파일 1개를 휴지통으로 옮겼습니다. 휴지통에 있던 중복 파일 1개는 "
                          "완전히 삭제했습니다."));
    ASSERT_EQ(model()->rowCount(), 2);  // the base rows
    BoxAnswerer boxes;
    FocusList();
    ASSERT_TRUE(test::BatchEnds(form, [&] {
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Z, Qt::ControlModifier);
    }));
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(test::Slurp(x), "data");
    EXPECT_FALSE(fs::exists(trashed));
    EXPECT_EQ(Status(), Q("중복 파일 1개를 휴지통에서 되돌렸습니다."));
    ASSERT_EQ(model()->rowCount(), 3);
    EXPECT_EQ(model()->Path(2), x);  // under the base row of its own pair
    EXPECT_EQ(RowOf(trashed), -1);
}

TEST_F(ResultActions, TheListIsSavedAsCsvWithWhyRowsWereKept) {
    AddTwoPairs();
    const std::string odd = dir.Write("t/comma, \"quoted\"\nname.jpg", "other");
    const std::string b2 = dir.Write("b/b2.jpg",
                                     "ot\xff"
                                     "er");  // same size, other bytes
    AddPair(b2, odd);
    {
        Child<QCheckBox>(form, "CBTrash")->setChecked(false);
        dir.Write("t/y.jpg", "dat!");  // changed since the check: kept
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    const std::string saved = dir / "list.csv";
    int asked = 0;
    form.SetSavePicker([&]() -> std::optional<QString> {
        ++asked;
        return asked == 1 ? std::optional<QString>()
                          : std::optional<QString>(QString::fromStdString(saved));
    });
    EXPECT_FALSE(test::ErrandEnds(form, [&] {
        Child<QAction>(form, "NSaveList")->trigger();
    }));  // cancelled: nothing written
    EXPECT_FALSE(fs::exists(saved));
    ASSERT_TRUE(test::ErrandEnds(form, [&] { Child<QAction>(form, "NSaveList")->trigger(); }));
    // Every pair listed whole, in the list's order; x went, so its base row
    // stands alone and is no pair any more.
    const auto reason = [&](const std::string& path) {
        return KeptReason(*model()->KeptOutcome(RowOf(path))).toStdString();
    };
    const test::CsvRows expected = {
        {"number", "size", "base", "target", "kept"},
        {"1", "4", a, y, reason(y)},
        {"2", "5", b2, odd, reason(odd)},
    };
    EXPECT_EQ(test::ParseCsv(test::Slurp(saved)), expected);
    EXPECT_FALSE(reason(odd).empty());

    // Without kept rows there is no kept column.
    form.BListClearClick();
    AddPair(b2, odd);
    // A name that is not UTF-8 (EUC-KR), and a backslash, are escaped: the file
    // stays UTF-8.
    const std::string euckr = dir.Write("t/\xbb\xe7\xc1\xf8\\.jpg",
                                        "ot\xff"
                                        "er");
    AddPair(b2, euckr);
    ASSERT_TRUE(test::ErrandEnds(form, [&] { Child<QAction>(form, "NSaveList")->trigger(); }));
    const std::string text = test::Slurp(saved);
    EXPECT_EQ(test::ParseCsv(text),
              (test::CsvRows{{"number", "size", "base", "target"},
                             {"1", "5", b2, odd},
                             {"2", "5", b2, dir / "t/\\xbb\\xe7\\xc1\\xf8\\\\.jpg"}}));
    EXPECT_TRUE(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUtf8() ==
                QByteArray::fromStdString(text))
        << "not UTF-8";
    EXPECT_EQ(Child<QMenu>(form, "PopupMenu1")->actions().count(Child<QAction>(form, "NSaveList")),
              1);
}

TEST_F(ResultActions, DeletingGoesToTheTrashUnlessSwitchedOff) {
    AddTwoPairs();
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/x.jpg"));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/info/y.jpg.trashinfo"));
    // Shift+Del on the base row follows the switch too.
    Select(0);
    ASSERT_TRUE(test::ErrandEnds(form, [&] { Child<QAction>(form, "N1")->trigger(); }));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/a.jpg"));

    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    form.BListClearClick();
    AddTwoPairs();
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    EXPECT_FALSE(fs::exists(dir / "data/Trash/files/x.jpg.2"));  // deleted for good
    EXPECT_EQ(Status(), Q("중복 파일 2개를 삭제했습니다."));
}

TEST_F(ResultActions, BatchDeleteOnAnEmptyList) {
    BoxAnswerer boxes;
    BatchDelete();
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text, Q("일괄 삭제할 파일이 없습니다."));
    EXPECT_EQ(boxes.seen[0].caption, Q("알림"));
}

TEST_F(ResultActions, BatchDeleteGoesByTheFirstColumnAsEdited) {
    AddTwoPairs();
    // The base row of pair 1 edited empty, the target row of pair 2 filled in.
    model()->setData(model()->index(0, 0), QString(), Qt::EditRole);
    model()->setData(model()->index(3, 0), QString("keep"), Qt::EditRole);
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    // a went first (its partner x was there), then x stayed: its partner a was gone.
    EXPECT_FALSE(fs::exists(a));
    EXPECT_TRUE(fs::exists(x));
    EXPECT_TRUE(fs::exists(y));
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("내용이 같음을 확인하지 못해 남겨 둔 파일이 1개 있습니다."));
}

TEST_F(ResultActions, BatchDeleteNoticeCountsEachKindOfKeptFile) {
    const std::string bytes(20000, 'q');
    std::string middle = bytes;
    middle[10000] = 'r';
    const std::string base = dir.Write("b/a.jpg", bytes);
    const std::string locked = dir.Write("t/l/locked.jpg", bytes);  // locked alone
    const std::string differs = dir.Write("t/middle.jpg", middle);
    const std::string copy = dir.Write("t/copy.jpg", bytes);
    const std::string gone = dir.Write("t/gone.jpg", bytes);
    for (const std::string& target : {locked, differs, copy, gone}) {
        AddPair(base, target);
    }
    fs::remove(gone);
    test::Undeletable undeletable(locked);
    if (!undeletable.Active()) {
        GTEST_SKIP() << "no way to make a file undeletable here";
    }
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("삭제하지 못한 파일이 1개 있습니다.\n"
                                    "내용이 같음을 확인하지 못해 남겨 둔 파일이 1개 있습니다."));
    EXPECT_EQ(boxes.seen[1].caption, Q("알림"));
    EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(fs::exists(base) && fs::exists(locked) && fs::exists(differs));
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(Status(), Q("중복 파일 1개를 휴지통으로 옮겼습니다."));  // the gone one not counted
    // The kept files keep their rows; the deleted and the gone lose theirs.
    ASSERT_EQ(model()->rowCount(), 6);
    EXPECT_EQ(model()->Path(1), locked);
    EXPECT_EQ(model()->Path(3), differs);
}

// Another program that put a file under a private name just before its removal
// got that file removed: the batch names it and stops there.
TEST_F(ResultActions, ABatchThatRemovedAnotherProgramsFileSaysSoAndStops) {
    const std::string bytes(20000, 'q');
    const std::string base = dir.Write("b/a.jpg", bytes);
    std::vector<std::string> targets;
    for (const char* name : {"t/1.jpg", "t/2.jpg", "t/3.jpg"}) {
        targets.push_back(dir.Write(name, bytes));
        AddPair(base, targets.back());
    }
    const std::string outside = dir.Write("outside.jpg", std::string(20000, 'p'));
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    const test::SwapAtRemoval other(2, outside);
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    const std::string swapped = dir / ("t/" + other.Swapped());
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text,
              Q("다른 프로그램이 삭제 중인 파일을 바꿔 놓아 일괄 삭제를 멈췄습니다: ") +
                  QString::fromStdString(swapped) + Q("\n삭제하지 못한 파일이 1개 있습니다."));
    EXPECT_FALSE(fs::exists(targets[0]));
    EXPECT_TRUE(fs::exists(targets[2]));
    EXPECT_EQ(Look(targets[1], Qt::ToolTipRole).toString(),
              Q("지우는 순간 다른 프로그램이 이 파일 자리에 다른 파일을 넣어, 그 파일이 대신 "
                "지워졌습니다."));
}

TEST_F(ResultActions, BatchDeleteNeverTakesTheLastCopy) {
    AddTwoPairs();
    fs::remove(a);  // the base went away after the check
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    EXPECT_TRUE(fs::exists(x) && fs::exists(y));
    EXPECT_EQ(model()->rowCount(), 4);
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("내용이 같음을 확인하지 못해 남겨 둔 파일이 2개 있습니다."));
}

TEST_F(ResultActions, BatchDeleteKeepsTheSelectionOfOtherRows) {
    AddTwoPairs();
    Select(2);  // the base row of pair 2
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    ASSERT_EQ(model()->rowCount(), 2);
    const QModelIndexList selected =
        Child<QTreeView>(form, "ListView1")->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 1);
}

TEST_F(ResultActions, ASingleFileThatIsNotTheListedOneStays) {
    const std::string base = dir.Write("b/a.jpg", "data");
    const std::string x2 = dir.Write("t/x.jpg", "data");
    AddPair(base, x2);
    fs::rename(dir.Write("t/incoming.jpg", "another file"), x2);  // renamed over it
    Select(1);
    BoxAnswerer single;
    ASSERT_TRUE(test::ErrandEnds(form, [&] { form.N1Click(); }));
    ASSERT_EQ(single.seen.size(), 1U);
    EXPECT_EQ(single.seen[0].text,
              Q("파일을 삭제하지 못했습니다.\nx.jpg: 검사한 뒤에 파일이 바뀌었습니다."));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(fs::exists(x2));
}

TEST_F(ResultActions, ASingleDeleteSaysWhyTheSystemRefused) {
    test::ScratchMount mount = test::ScratchMount::Tmpfs(dir / "mnt");
    if (!mount.Mounted()) {
        GTEST_SKIP() << mount.Why();
    }
    // The only trash that mount could have is taken by a file of that name.
    dir.Write("mnt/.Trash-" + std::to_string(getuid()), "not a folder");
    const std::string base = dir.Write("b/a.jpg", "data");
    const std::string far = dir.Write("mnt/t/far.jpg", "data");
    AddPair(base, far);
    Select(1);
    BoxAnswerer boxes;
    ASSERT_TRUE(test::ErrandEnds(form, [&] { form.N1Click(); }));
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text,
              Q("파일을 삭제하지 못했습니다.\nfar.jpg: 이 파일이 있는 파일 시스템에는 쓸 수 있는 "
                "휴지통이 없습니다. \"휴지통으로 이동\"을 끄고 다시 해 보세요."));
    EXPECT_TRUE(fs::exists(far));
    EXPECT_EQ(model()->rowCount(), 2);
}

TEST_F(ResultActions, ABatchTakesNoInputUntilItEnds) {
    AddTwoPairs();
    std::atomic<int> checks{0};
    form.SetCheckRunner([&](SearchView&, std::stop_token) {
        ++checks;
        return SearchOutcome::Completed;
    });
    Select(0);
    DuringBatch during(form, [&](QDialog&) {
        // Before the progress window shows: the start button, then Del and
        // Shift+Del on the selected base row.
        QTest::mouseClick(Child<QPushButton>(form, "BStart"), Qt::LeftButton);
        FocusList();
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete);
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
        return true;
    });
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
        EXPECT_EQ(boxes.seen.size(), 1U);
    }
    ASSERT_TRUE(during.done);
    EXPECT_EQ(checks, 0);
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    ASSERT_EQ(model()->rowCount(), 2);  // the two base rows
    EXPECT_EQ(model()->Path(0), a);
    // Afterwards the window answers again.
    ASSERT_TRUE(test::CheckEnds(
        form, [&] { QTest::mouseClick(Child<QPushButton>(form, "BStart"), Qt::LeftButton); }));
    EXPECT_EQ(checks, 1);
}

TEST_F(ResultActions, ABatchFindsItsRowsByPairWhenTheListChangedMeanwhile) {
    AddTwoPairs();
    const std::string c = dir.Write("b/c.png", "other");
    const std::string z = dir.Write("t/z.png", "other");
    DuringBatch during(form, [&](QDialog&) {
        // As a check started meanwhile would: a new list, one file of it listed before.
        form.ClearResults();
        AddPair(c, z);
        AddPair(a, x);
        return true;
    });
    BoxAnswerer boxes({QMessageBox::Yes});
    BatchDelete();
    ASSERT_TRUE(during.done);
    EXPECT_TRUE(fs::exists(z)) << "never confirmed for deleting";
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));  // the rows confirmed
    // No row of the new list is taken for a row of the old one.
    ASSERT_EQ(model()->rowCount(), 4);
    EXPECT_EQ(model()->Path(1), z);
    EXPECT_EQ(model()->Path(3), x);
}

TEST_F(ResultActions, KeptAndLoneRowsShowWhatHappened) {
    const std::string bytes(20000, 'q');
    std::string middle = bytes;
    middle[10000] = 'r';
    struct Case {
        std::string base, target;
        const char* reason;  // nullptr: deleted
    };
    std::vector<Case> cases = {
        {dir.Write("b/d.jpg", bytes), dir.Write("t/d.jpg", middle), "내용이 기준 파일과 다릅니다."},
        {dir.Write("b/e.jpg", bytes), dir.Write("t/e.jpg", bytes),
         "검사한 뒤에 파일이 바뀌었습니다."},
        {dir.Write("b/f.jpg", bytes), dir.Write("t/f.jpg", bytes), "기준 파일이 없어졌습니다."},
        {dir.Write("b/l.jpg", bytes), dir.Write("t/l/locked.jpg", bytes), "삭제하지 못했습니다: "},
        {dir.Write("b/ok.jpg", bytes), dir.Write("t/ok.jpg", bytes), nullptr},
    };
    test::ScratchMount mount = test::ScratchMount::Tmpfs(dir / "mnt");
    if (mount.Mounted()) {
        dir.Write("mnt/.Trash-" + std::to_string(getuid()), "not a folder");
        cases.push_back({dir.Write("b/n.jpg", bytes), dir.Write("mnt/n.jpg", bytes),
                         "이 파일이 있는 파일 시스템에는 쓸 수 있는 휴지통이 없습니다. "
                         "\"휴지통으로 이동\"을 끄고 다시 해 보세요."});
    }
    for (const Case& c : cases) {
        AddPair(c.base, c.target);
    }
    fs::rename(dir.Write("t/incoming.jpg", bytes), cases[1].target);
    fs::remove(cases[2].base);
    test::Undeletable undeletable(cases[3].target);
    ASSERT_TRUE(undeletable.Active());
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        if (c.reason == nullptr) {
            EXPECT_EQ(RowOf(c.target), -1);
            // Its base stands alone, and says so.
            EXPECT_EQ(Look(c.base, Qt::ToolTipRole).toString(),
                      Q("짝이 되는 파일이 목록에서 없어졌습니다."));
            EXPECT_TRUE(Look(c.base, Qt::BackgroundRole).canConvert<QColor>());
            EXPECT_FALSE(Look(c.base, Qt::FontRole).isValid());
            continue;
        }
        ASSERT_GE(RowOf(c.target), 0);
        EXPECT_TRUE(Look(c.target, Qt::ToolTipRole).toString().startsWith(Q(c.reason)))
            << Look(c.target, Qt::ToolTipRole).toString().toStdString();
        EXPECT_GT(Look(c.target, Qt::ToolTipRole).toString().size(), Q(c.reason).size() - 1);
        EXPECT_EQ(Look(c.target, Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        EXPECT_TRUE(Look(c.target, Qt::FontRole).value<QFont>().italic());
        EXPECT_FALSE(Look(c.target, Qt::DecorationRole, 0).value<QIcon>().isNull());
        EXPECT_FALSE(Look(c.target, Qt::BackgroundRole).isValid());
        // The base row of a kept file looks as any other.
        for (const int role : {Qt::ToolTipRole, Qt::ForegroundRole, Qt::BackgroundRole}) {
            EXPECT_FALSE(Look(c.base, static_cast<Qt::ItemDataRole>(role)).isValid()) << role;
        }
    }
    EXPECT_EQ(Look(cases[3].target, Qt::ToolTipRole).toString(),
              Q("삭제하지 못했습니다: ") +
                  QString::fromLocal8Bit(std::strerror(getuid() == 0 ? EPERM : EACCES)));

    // Dropping a base row leaves its kept target alone: both things are said.
    Select(RowOf(cases[0].base));
    form.N2Click();
    EXPECT_EQ(Look(cases[0].target, Qt::ToolTipRole).toString(),
              Q("내용이 기준 파일과 다릅니다.\n짝이 되는 파일이 목록에서 없어졌습니다."));
    EXPECT_TRUE(Look(cases[0].target, Qt::BackgroundRole).canConvert<QColor>());

    // A kept row is still a target row: made a copy again, the next batch takes it.
    std::fstream(cases[0].target, std::ios::in | std::ios::out | std::ios::binary)
        .seekp(10000)
        .put('q');
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
    }
    EXPECT_EQ(RowOf(cases[0].target), -1);
    EXPECT_FALSE(fs::exists(cases[0].target));
    // And Shift+Del still deletes a kept file on the user's word.
    Select(RowOf(cases[2].target));
    ASSERT_TRUE(test::ErrandEnds(form, [&] { form.N1Click(); }));
    EXPECT_FALSE(fs::exists(cases[2].target));
}

TEST_F(ResultActions, CancellingStopsAtOnceAndKeepsTheFileInHand) {
    // Two equal files of 1 GiB, holes on disk: long enough a compare to stop in.
    const std::string big = dir.Write("b/big.mp4", "");
    const std::string bigCopy = dir.Write("t/big.mp4", "");
    for (const std::string& file : {big, bigCopy}) {
        fs::resize_file(file, std::uintmax_t{1} << 30);
    }
    const std::string small = dir.Write("b/small.jpg", "data");
    const std::string smallCopy = dir.Write("t/small.jpg", "data");
    const struct {
        const char* what;
        std::function<void(TFormMain&, QDialog&)> stop;
    } ways[] = {
        {"취소",
         [](TFormMain&, QDialog& window) {
             for (auto* button : window.findChildren<QPushButton*>()) {
                 if (button->text() == Q("취소")) {
                     button->click();
                 }
             }
         }},
        {"Esc", [](TFormMain&, QDialog& window) { QTest::keyClick(&window, Qt::Key_Escape); }},
        {"closing the main window", [](TFormMain& f, QDialog&) { f.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        form.show();
        form.BListClearClick();
        AddPair(big, bigCopy);
        AddPair(small, smallCopy);
        bool stopped = false;
        bool reappeared = false;
        DuringBatch during(form, [&](QDialog& window) {
            const auto* bar = window.findChild<QProgressBar*>();
            if (stopped) {
                reappeared = reappeared || window.isVisible();
            } else if (bar != nullptr && bar->value() > bar->minimum()) {
                way.stop(form, window);  // within the compare of the big file
                stopped = true;
            }
            return false;
        });
        BoxAnswerer boxes({QMessageBox::Yes});
        BatchDelete();
        EXPECT_TRUE(fs::exists(bigCopy) && fs::exists(smallCopy));
        ASSERT_TRUE(stopped);
        EXPECT_FALSE(reappeared);
        ASSERT_EQ(model()->rowCount(), 4);
        EXPECT_FALSE(Look(bigCopy, Qt::ToolTipRole).isValid()) << "untouched, not marked kept";
        EXPECT_EQ(Status(), Q("중복 파일 0개를 휴지통으로 옮겼습니다."));
        if (std::string(way.what) == "closing the main window") {
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(boxes.seen.size(), 1U);  // only the question
            continue;
        }
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(boxes.seen.size(), 2U);
        EXPECT_EQ(boxes.seen[1].text, Q("삭제를 취소했습니다."));
    }
}

// The popup menu's two actions that give the copies' space back: each asks
// first, then acts on every target row as the batch delete does; rows done stay,
// marked, and a pair that cannot be done stays with its reason.
TEST_F(ResultActions, CopiesGiveTheirSpaceBackAndKeepTheirNames) {
    const test::ScratchMount disk =
        test::ScratchMount::Image("btrfs", dir / "btrfs.img", 128, {}, dir / "mnt");
    if (!disk.Mounted()) {
        GTEST_SKIP() << disk.Why();
    }
    const std::string bytes = test::PatternBytes(600000, 4);
    const struct {
        const char* action;
        const char* caption;
        const char* question;
        const char* done;
        const char* keptOutside;
    } actions[] = {
        {"NShareCopies", "목적 폴더의 중복 파일을 공유 복제로 바꾸기",
         "목적폴더의 중복 파일을 기준 파일과 데이터를 공유하는 복제로 바꾸시겠습니까? 파일 이름은 "
         "그대로 남습니다.",
         "기준 파일과 데이터를 공유합니다.",
         "이 파일 시스템은 파일끼리 데이터를 공유할 수 없습니다 (기준 파일과 다른 파일 "
         "시스템이거나 ext4, tmpfs 등)."},
        {"NLinkCopies", "목적 폴더의 중복 파일을 하드 링크로 바꾸기",
         "목적폴더의 중복 파일을 기준 파일의 하드 링크로 바꾸시겠습니까? 한쪽을 고치면 다른 쪽도 "
         "바뀝니다.",
         "기준 파일과 같은 파일(하드 링크)입니다.",
         "기준 파일과 다른 파일 시스템에 있어 하드 링크로 바꿀 수 없습니다."},
    };
    for (const auto& act : actions) {
        SCOPED_TRACE(act.action);
        form.BListClearClick();
        a = dir.Write("mnt/b/a.jpg", bytes);
        x = dir.Write("mnt/t/x.jpg", bytes);
        y = dir.Write("mnt/t/y.jpg", bytes);
        // On another file system than its base: neither shared nor linked.
        const std::string outside = dir.Write("t/z.jpg", bytes);
        // Refused by the system: it is said that it could not be changed, not deleted.
        const std::string locked = dir.Write("mnt/t/l/locked.jpg", bytes);
        AddPair(a, x);
        AddPair(a, y);
        AddPair(a, outside);
        AddPair(a, locked);
        std::optional<test::Undeletable> undeletable;
        undeletable.emplace(locked);
        ASSERT_TRUE(undeletable->Active());
        auto* action = Child<QAction>(form, act.action);
        EXPECT_EQ(action->text(), Q(act.caption));
        EXPECT_TRUE(Child<QMenu>(form, "PopupMenu1")->actions().contains(action));
        {
            BoxAnswerer boxes({QMessageBox::No});
            test::BatchEnds(form, [&] { action->trigger(); });
            ASSERT_EQ(boxes.seen.size(), 1U);
            EXPECT_EQ(boxes.seen[0].text, Q(act.question));
            EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Question);
            EXPECT_EQ(fs::hard_link_count(a), 1U);
        }
        BoxAnswerer boxes({QMessageBox::Yes});
        ASSERT_TRUE(test::BatchEnds(form, [&] { action->trigger(); }));
        ASSERT_EQ(boxes.seen.size(), 2U);
        EXPECT_TRUE(boxes.seen[1].text.startsWith(Q("바꾸지 못한 파일이 2개 있습니다.")))
            << boxes.seen[1].text.toStdString();
        EXPECT_EQ(Status(), Q("중복 파일 2개의 공간을 되찾았습니다 (1,200,000 바이트)."));
        ASSERT_EQ(model()->rowCount(), 8);
        EXPECT_EQ(Look(locked, Qt::ToolTipRole).toString(),
                  Q("바꾸지 못했습니다: ") + QString::fromLocal8Bit(std::strerror(EPERM)));
        EXPECT_EQ(test::Slurp(locked), bytes);
        for (const std::string& copy : {x, y}) {
            EXPECT_EQ(test::Slurp(copy), bytes);
            EXPECT_EQ(Look(copy, Qt::ToolTipRole).toString(), Q(act.done));
            EXPECT_FALSE(Look(copy, Qt::DecorationRole, 0).value<QIcon>().isNull());
            EXPECT_FALSE(Look(copy, Qt::ForegroundRole).isValid()) << "not greyed as kept";
        }
        EXPECT_EQ(Look(outside, Qt::ToolTipRole).toString(), Q(act.keptOutside));
        EXPECT_EQ(test::Slurp(outside), bytes);
        if (std::string(act.action) == "NShareCopies") {
            const auto file = platform::ReadOnlyFile::Open(x);
            const auto extents = platform::FileExtents(file->Descriptor());
            ASSERT_TRUE(extents && !extents->empty());
            EXPECT_TRUE((*extents)[0].shared);
            EXPECT_EQ(fs::hard_link_count(x), 1U);
        } else {
            EXPECT_EQ(fs::hard_link_count(a), 3U);
        }
        EXPECT_FALSE(Child<QAction>(form, "NUndoBatch")->isEnabled()) << "nothing to take back";
        undeletable.reset();
        fs::remove_all(dir / "mnt/b");
        fs::remove_all(dir / "mnt/t");
        fs::remove_all(dir / "t");
    }
}

TEST_F(ResultActions, CancellingTheSpaceBackLeavesEveryFileAsItWas) {
    // Equal files of 1 GiB, holes on disk: long enough a compare to stop in.
    const std::string big = dir.Write("b/big.mp4", "");
    const std::string bigCopy = dir.Write("t/big.mp4", "");
    for (const std::string& file : {big, bigCopy}) {
        fs::resize_file(file, std::uintmax_t{1} << 30);
    }
    const std::string small = dir.Write("b/small.jpg", "data");
    const std::string smallCopy = dir.Write("t/small.jpg", "data");
    for (const char* name : {"NShareCopies", "NLinkCopies"}) {
        SCOPED_TRACE(name);
        form.BListClearClick();
        AddPair(big, bigCopy);
        AddPair(small, smallCopy);
        bool stopped = false;
        QString saying;
        DuringBatch during(form, [&](QDialog& window) {
            const auto* bar = window.findChild<QProgressBar*>();
            if (!stopped && bar != nullptr && bar->value() > bar->minimum()) {
                for (auto* label : window.findChildren<QLabel*>()) {
                    saying += label->text();
                }
                for (auto* button : window.findChildren<QPushButton*>()) {
                    if (button->text() == Q("취소")) {
                        button->click();
                    }
                }
                stopped = true;
            }
            return stopped;
        });
        BoxAnswerer boxes({QMessageBox::Yes});
        ASSERT_TRUE(test::BatchEnds(form, [&] { Child<QAction>(form, name)->trigger(); }));
        ASSERT_TRUE(stopped);
        EXPECT_EQ(saying, Q("중복 파일을 확인하며 공간을 되찾는 중..."));
        EXPECT_EQ(fs::hard_link_count(big), 1U);
        EXPECT_EQ(fs::hard_link_count(small), 1U);
        EXPECT_TRUE(fs::exists(bigCopy) && fs::exists(smallCopy));
        ASSERT_EQ(model()->rowCount(), 4);
        EXPECT_FALSE(Look(bigCopy, Qt::ToolTipRole).isValid()) << "untouched, not marked";
        EXPECT_FALSE(Look(smallCopy, Qt::ToolTipRole).isValid()) << "never reached";
        EXPECT_EQ(Status(), Q("중복 파일 0개의 공간을 되찾았습니다 (0 바이트)."));
        ASSERT_EQ(boxes.seen.size(), 2U);
        EXPECT_EQ(boxes.seen[1].text, Q("공간 되찾기를 취소했습니다."));
    }
}

TEST_F(ResultActions, DelRemovesTheRowShiftDelDeletesTheFile) {
    AddTwoPairs();
    Select(1);
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete);
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_TRUE(fs::exists(x));
    // The base row left without its target stands alone.
    EXPECT_EQ(model()->data(model()->index(0, 2), Qt::ToolTipRole).toString(),
              Q("짝이 되는 파일이 목록에서 없어졌습니다."));
    EXPECT_FALSE(model()->data(model()->index(1, 2), Qt::ToolTipRole).isValid());

    Select(0);  // a base row: the popup deletes base files too
    ASSERT_TRUE(test::ErrandEnds(form, [&] {
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
    }));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(model()->Path(0), a);  // the base row of pair 2 stays
}

TEST_F(ResultActions, RemovingARowLeavesNoRowSelected) {
    const struct {
        const char* what;
        std::function<void(TFormMain&)> act;
    } ways[] = {
        {"Del",
         [](TFormMain& f) { QTest::keyClick(Child<QTreeView>(f, "ListView1"), Qt::Key_Delete); }},
        {"Shift+Del",
         [](TFormMain& f) {
             QTest::keyClick(Child<QTreeView>(f, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
         }},
        {"popup delete", [](TFormMain& f) { Child<QAction>(f, "N1")->trigger(); }},
        {"popup remove", [](TFormMain& f) { Child<QAction>(f, "N2")->trigger(); }},
    };
    for (const auto& way : ways) {
        form.BListClearClick();
        AddTwoPairs();
        FocusList();
        Select(1);  // the target row of pair 1
        // The deletions end on a thread of their own; removing a row ends at once.
        test::ErrandEnds(form, [&] { way.act(form); });
        EXPECT_EQ(model()->rowCount(), 3) << way.what;
        EXPECT_TRUE(Child<QTreeView>(form, "ListView1")->selectionModel()->selectedRows().isEmpty())
            << way.what;
        // A second Shift+Del finds nothing chosen: the base stays.
        BoxAnswerer boxes;
        QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
        ASSERT_EQ(boxes.seen.size(), 1U) << way.what;
        EXPECT_EQ(boxes.seen[0].text, Q("삭제할 파일이 없습니다.")) << way.what;
        EXPECT_TRUE(fs::exists(a)) << way.what;
        EXPECT_EQ(model()->rowCount(), 3) << way.what;
    }
}

TEST_F(ResultActions, KeysWithoutASelectedRow) {
    AddTwoPairs();
    Child<QTreeView>(form, "ListView1")->clearSelection();
    BoxAnswerer boxes;
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete);
    FocusList();  // the box took the focus while it was open
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[0].text, Q("목록에서 삭제할 파일이 없습니다."));
    EXPECT_EQ(boxes.seen[1].text, Q("삭제할 파일이 없습니다."));
    EXPECT_EQ(model()->rowCount(), 4);
}

TEST_F(ResultActions, DoubleClickOpensTheSelectedFile) {
    AddTwoPairs();
    OpenCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "open");
    QWidget* viewport = Child<QTreeView>(form, "ListView1")->viewport();

    // Nothing selected, empty part of the list: nothing happens.
    Child<QTreeView>(form, "ListView1")->clearSelection();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 5));
    EXPECT_TRUE(catcher.opened.isEmpty());

    // On the editable number of a selected row, where a click alone would start
    // editing once the double-click interval passed: the double click opens the
    // file and cancels that edit. The interval is shortened so that the edit, if
    // it were coming, would come soon; a timer started after it with twice the
    // interval fires after it.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(40);
    const QRect row1 = Child<QTreeView>(form, "ListView1")->visualRect(model()->index(1, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row1.center());
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(x)));
    bool editDue = false;
    QTimer::singleShot(2 * 40, &form, [&] { editDue = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return editDue; }, 10000));
    EXPECT_EQ(viewport->findChild<QLineEdit*>(), nullptr) << "opened, not edited";
    QApplication::setDoubleClickInterval(interval);

    // A name that is not UTF-8 reaches the opener as its bytes.
    const std::string odd = dir.Write("t/odd\xff name.jpg", "data");
    AddPair(a, odd);
    Child<QTreeView>(form, "ListView1")
        ->selectionModel()
        ->select(model()->index(5, 0),
                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form.ListView1DblClick();
    ASSERT_EQ(catcher.opened.size(), 2);
    EXPECT_EQ(QByteArray::fromPercentEncoding(catcher.opened[1].path(QUrl::FullyEncoded).toLatin1())
                  .toStdString(),
              odd);
    QDesktopServices::unsetUrlHandler("file");
}

TEST_F(ResultActions, FirstColumnIsEditableInPlace) {
    AddTwoPairs();
    Select(0);
    Child<QTreeView>(form, "ListView1")->setCurrentIndex(model()->index(0, 0));
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_F2);
    const auto* editor = Child<QTreeView>(form, "ListView1")->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "1");
    EXPECT_FALSE(model()->flags(model()->index(0, 2)).testFlag(Qt::ItemIsEditable));
}

}  // namespace
// What an undo says of a file it left in the Trash: the system's error in the
// user's language, as the system words it.
TEST(NotRestoredReason, SaysWhyForEveryVerdict) {
    using pairsift::RestoreVerdict;
    const struct {
        pairsift::RestoreOutcome outcome;
        std::string reason;
    } cases[] = {
        {{RestoreVerdict::Restored, 0}, ""},
        {{RestoreVerdict::PlaceTaken, 0}, "같은 이름의 파일이 이미 있습니다."},
        {{RestoreVerdict::GoneFromTrash, 0}, "휴지통에 더는 없습니다."},
        {{RestoreVerdict::ChangedInTrash, 0},
         "휴지통에 옮긴 뒤에 바뀌어, 옮긴 그 파일인지 확인하지 못했습니다."},
        {{RestoreVerdict::FolderReplaced, 0}, "원래 있던 폴더가 다른 폴더로 바뀌었습니다."},
        {{RestoreVerdict::Failed, EACCES},
         "되돌리지 못했습니다: " + pairsift::platform::ErrorText(EACCES)},
        {{RestoreVerdict::Failed, EEXIST},
         "되돌리지 못했습니다: " + pairsift::platform::ErrorText(EEXIST)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NotRestoredReason(c.outcome).toStdString(), c.reason) << c.reason;
    }
}

}  // namespace pairsift

#include "ResultActionsTest.moc"
