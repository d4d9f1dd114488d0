#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>

#include "BoxAnswerer.h"
#include "ListedFiles.h"
#include "ResultListModel.h"
#include "ScratchDataHome.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Undeletable.h"
#include "Widgets.h"

namespace pairsift {
namespace {

using test::BoxAnswerer;
using test::Child;
using test::TempDir;
namespace fs = std::filesystem;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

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

    TempDir dir;
    // Deleting moves to the Trash by default: a scratch one.
    test::ScratchDataHome dataHome{dir / "data"};
    TFormMain form;
    std::string a, x, y;
};

TEST_F(ResultActions, BatchDeleteAsksThenDeletesTargetCopiesOnly) {
    AddTwoPairs();
    {
        BoxAnswerer boxes({QMessageBox::No});
        Child<QPushButton>(form, "BDelete")->click();
        ASSERT_EQ(boxes.seen.size(), 1U);
        EXPECT_EQ(boxes.seen[0].text, Q("정말로 목적폴더의 중복 파일을 모두 삭제하시겠습니까?"));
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
        Child<QPushButton>(form, "BDelete")->click();
        EXPECT_EQ(boxes.seen.size(), 1U);
    }
    EXPECT_TRUE(fs::exists(a));
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->Caption(0), "1");
    EXPECT_EQ(model()->Caption(1), "2");
    EXPECT_EQ(Child<QLabel>(form, "LFileCount")->text(), Q("찾은 갯수: 2"));  // counters stay

    // Only base rows left: asked, and nothing changes.
    BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
    EXPECT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(ResultActions, DeletingGoesToTheTrashUnlessSwitchedOff) {
    AddTwoPairs();
    {
        BoxAnswerer boxes({QMessageBox::Yes});
        Child<QPushButton>(form, "BDelete")->click();
    }
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/x.jpg"));
    EXPECT_TRUE(fs::exists(dir / "data/Trash/info/y.jpg.trashinfo"));
    // Shift+Del on the base row follows the switch too.
    Select(0);
    Child<QAction>(form, "N1")->trigger();
    EXPECT_TRUE(fs::exists(dir / "data/Trash/files/a.jpg"));

    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    form.BListClearClick();
    AddTwoPairs();
    BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
    EXPECT_FALSE(fs::exists(x) || fs::exists(y));
    EXPECT_FALSE(fs::exists(dir / "data/Trash/files/x.jpg.2"));  // deleted for good
}

TEST_F(ResultActions, BatchDeleteOnAnEmptyList) {
    BoxAnswerer boxes;
    Child<QPushButton>(form, "BDelete")->click();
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
    Child<QPushButton>(form, "BDelete")->click();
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
    Child<QPushButton>(form, "BDelete")->click();
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("삭제하지 못한 파일이 1개 있습니다.\n"
                                    "내용이 같음을 확인하지 못해 남겨 둔 파일이 1개 있습니다."));
    EXPECT_EQ(boxes.seen[1].caption, Q("알림"));
    EXPECT_EQ(boxes.seen[1].icon, QMessageBox::Warning);
    EXPECT_TRUE(fs::exists(base) && fs::exists(locked) && fs::exists(differs));
    EXPECT_FALSE(fs::exists(copy));
    // The kept files keep their rows; the deleted and the gone lose theirs.
    ASSERT_EQ(model()->rowCount(), 6);
    EXPECT_EQ(model()->Path(1), locked);
    EXPECT_EQ(model()->Path(3), differs);
}

TEST_F(ResultActions, BatchDeleteNeverTakesTheLastCopy) {
    AddTwoPairs();
    fs::remove(a);  // the base went away after the check
    BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
    EXPECT_TRUE(fs::exists(x) && fs::exists(y));
    EXPECT_EQ(model()->rowCount(), 4);
    ASSERT_EQ(boxes.seen.size(), 2U);
    EXPECT_EQ(boxes.seen[1].text, Q("내용이 같음을 확인하지 못해 남겨 둔 파일이 2개 있습니다."));
}

TEST_F(ResultActions, BatchDeleteKeepsTheSelectionOfOtherRows) {
    AddTwoPairs();
    Select(2);  // the base row of pair 2
    BoxAnswerer boxes({QMessageBox::Yes});
    Child<QPushButton>(form, "BDelete")->click();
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
    form.N1Click();
    ASSERT_EQ(single.seen.size(), 1U);
    EXPECT_EQ(single.seen[0].text, Q("파일을 삭제하지 못했습니다."));
    EXPECT_EQ(model()->rowCount(), 2);
    EXPECT_TRUE(fs::exists(x2));
}

TEST_F(ResultActions, DelRemovesTheRowShiftDelDeletesTheFile) {
    AddTwoPairs();
    Select(1);
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete);
    EXPECT_EQ(model()->rowCount(), 3);
    EXPECT_TRUE(fs::exists(x));

    Select(0);  // a base row: the popup deletes base files too
    QTest::keyClick(Child<QTreeView>(form, "ListView1"), Qt::Key_Delete, Qt::ShiftModifier);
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
        way.act(form);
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

    const QRect row1 = Child<QTreeView>(form, "ListView1")->visualRect(model()->index(1, 2));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row1.center());
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row1.center());
    ASSERT_EQ(catcher.opened.size(), 1);
    EXPECT_EQ(catcher.opened[0], QUrl::fromLocalFile(QString::fromStdString(x)));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(Child<QTreeView>(form, "ListView1")->viewport()->findChild<QLineEdit*>(), nullptr)
        << "opened, not edited";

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
}  // namespace pairsift

#include "ResultActionsTest.moc"
