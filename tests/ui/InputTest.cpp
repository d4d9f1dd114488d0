// The keyboard and the mouse as a user drives them: which keys press which
// buttons, where the focus goes, which clicks open a file.
#include <gtest/gtest.h>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <QtTest/QTest>

#include <atomic>

#include "BoxAnswerer.h"
#include "ListedFiles.h"
#include "ResultListModel.h"
#include "TFormHelp.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Widgets.h"
#include "WorkEnd.h"

namespace pairsift {
namespace {

using test::BoxAnswerer;
using test::CheckEnds;
using test::Child;
using test::TempDir;

// Each test gets a new fixture. The main window is shown, waited on until exposed and made the
// active window, because key events and hasFocus only work for widgets in the active window.
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
    }
    TFormMain form;
};

// The help dialog is shown beside the main window, so its close button joins the start and delete
// buttons in one table.
TEST_F(Input, EnterPressesTheFocusedButton) {
    TFormHelp help(&form);
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    QPushButton* const buttons[] = {Child<QPushButton>(form, "BStart"),
                                    Child<QPushButton>(form, "BDelete"),
                                    Child<QPushButton>(help, "BitBtn1")};
    for (QPushButton* button : buttons) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Both windows compete for activation, so each press first activates the button's own
            // window; otherwise setFocus would not stick and the ASSERT would fail.
            QApplication::setActiveWindow(button->window());
            button->setFocus();
            ASSERT_TRUE(button->hasFocus()) << button->objectName().toStdString();
            QSignalSpy clicked(button, &QPushButton::clicked);
            // Made inside the loop, so each press has its own answerer, and a notice that a click
            // opens cannot block the key press.
            BoxAnswerer boxes;  // the start and batch-delete notices
            // Key_Enter is the keypad key and carries KeypadModifier, as a real keyboard sends it;
            // Return carries none.
            const Qt::KeyboardModifiers modifiers =
                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
            QTest::keyClick(button, key, modifiers);
            // Exactly one clicked signal per key, for each of the three buttons and both keys: six
            // presses in all.
            EXPECT_EQ(clicked.count(), 1) << button->objectName().toStdString() << " " << key;
        }
    }
}

TEST_F(Input, TheStartButtonGetsTheFocusBackAfterTheCheck) {
    TempDir dir;
    dir.Write("tree/a.jpg", "same");
    dir.Write("tree/b.jpg", "same");
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(dir / "tree"));
    Child<QPushButton>(form, "BStart")->setFocus();
    // Space activates the focused QPushButton, so the check is started from the keyboard with the
    // focus already on the start button.
    ASSERT_TRUE(CheckEnds(
        form, [&] { QTest::keyClick(Child<QPushButton>(form, "BStart"), Qt::Key_Space); }));
    // The two equal files form one pair, shown as two rows.
    EXPECT_EQ(form.ResultModel()->rowCount(), 2);
    EXPECT_TRUE(Child<QPushButton>(form, "BStart")->hasFocus());

    // Started from elsewhere, the focus is left where it is.
    Child<QLineEdit>(form, "EditUserExt")->setFocus();
    // click() does not move the focus, so the check starts while the focus is on the extension
    // edit.
    ASSERT_TRUE(CheckEnds(form, [&] { Child<QPushButton>(form, "BStart")->click(); }));
    EXPECT_TRUE(Child<QLineEdit>(form, "EditUserExt")->hasFocus());
}

// Receives what the window asks the desktop to open.
class OpenCounter : public QObject {
    Q_OBJECT
  public:
    // Counts the calls to open; the test reads it before and after the left double-click.
    int opened = 0;
  public slots:
    // Called by QDesktopServices::openUrl for file URLs once setUrlHandler has named this slot.
    // The slot is found by name, which is why the class needs Q_OBJECT and the moc include at the
    // end.
    void open(const QUrl&) { ++opened; }
};

TEST_F(Input, OnlyALeftDoubleClickOpensAFile) {
    TempDir dir;
    const std::string a = dir.Write("b/a.jpg", "data");
    const std::string x = dir.Write("t/x.jpg", "data");
    // One pair with size 4 adds two rows: the base file a, then the target file x.
    form.AddDuplicatePair(test::ListedUnder(dir.Path(), a), 4, test::ListedUnder(dir.Path(), x));
    OpenCounter counter;
    QDesktopServices::setUrlHandler("file", &counter, "open");
    QWidget* viewport = Child<QTreeView>(form, "ListView1")->viewport();
    // Column 2 of row 1 is the name cell of the second row, the target file x.
    const QRect row =
        Child<QTreeView>(form, "ListView1")->visualRect(form.ResultModel()->index(1, 2));
    // A single left click only selects the row; it must not open anything.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row.center());
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mouseDClick(viewport, button, {}, row.center());
    }
    EXPECT_EQ(counter.opened, 0);
    // Only after the right and middle double-clicks have opened nothing does a left double-click
    // open exactly one file.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row.center());
    EXPECT_EQ(counter.opened, 1);
    // Unregistered before counter goes out of scope, so the handler does not outlive the object it
    // calls.
    QDesktopServices::unsetUrlHandler("file");
}

// Drops urls on an edit as a file manager would, and says whether it was taken.
bool DropOn(QLineEdit* edit, const QList<QUrl>& urls) {
    // The mime data lives on the stack and outlives both events, which only point to it.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = edit->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &enter);
    // A widget that refuses the drag enter would never get the drop in a real drag, so the drop is
    // not sent.
    if (!enter.isAccepted()) {
        return false;
    }
    // QDropEvent takes a QPointF where QDragEnterEvent takes a QPoint.
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit, &drop);
    return drop.isAccepted();
}

TEST_F(Input, FoldersDroppedOnTheEditsFillThem) {
    TempDir dir;
    // cleanPath removes any trailing separator, so the expected texts match what the edits show.
    const QString one = QDir::cleanPath(QString::fromStdString(dir.MakeDir("one")));
    const QString two = QDir::cleanPath(QString::fromStdString(dir.MakeDir("two")));
    const QString file = QString::fromStdString(dir.Write("two/pic.jpg", "x"));
    const auto url = [](const QString& path) { return QUrl::fromLocalFile(path); };
    auto* base = Child<QLineEdit>(form, "EditStdFolder");
    auto* target = Child<QLineEdit>(form, "EditTargetFolder");
    // Each case names the edit dropped on, the urls, whether the drop is taken and what both edits
    // hold afterwards; "kept" marks an edit that must not change. A file fills the folder it lies
    // in, and two folders dropped on the target fill only the target, with the first of them.
    const struct {
        const char* what;
        QLineEdit* on;
        QList<QUrl> urls;
        bool taken;
        QString base, target;
    } cases[] = {
        {"a folder on the base", base, {url(one)}, true, one, "kept"},
        {"a file gives its folder", target, {url(file)}, true, "kept", two},
        {"two folders fill both", base, {url(one), url(two)}, true, one, two},
        {"two folders on the target fill it", target, {url(two), url(one)}, true, "kept", two},
        {"nothing from afar", base, {QUrl("https://example.org/x/")}, false, "kept", "kept"},
    };
    for (const auto& c : cases) {
        // Both edits are reset before each case, so every case starts from the same texts.
        base->setText("kept");
        target->setText("kept");
        EXPECT_EQ(DropOn(c.on, c.urls), c.taken) << c.what;
        EXPECT_EQ(base->text(), c.base) << c.what;
        EXPECT_EQ(target->text(), c.target) << c.what;
    }
}

TEST_F(Input, EnterInAFolderEditStartsTheCheckAndF1OpensTheHelp) {
    std::atomic<int> checks{0};
    // The real search is replaced by a runner that only counts its calls; the counter is atomic
    // because the runner is handed a stop_token and may run off the GUI thread.
    form.SetCheckRunner([&](SearchView&, std::stop_token) {
        ++checks;
        return SearchOutcome::Completed;
    });
    for (const char* name : {"EditStdFolder", "EditTargetFolder"}) {
        auto* edit = Child<QLineEdit>(form, name);
        edit->setFocus();
        // Return in either folder edit starts a check, so two presses give two runs.
        ASSERT_TRUE(CheckEnds(form, [&] { QTest::keyClick(edit, Qt::Key_Return); }));
    }
    EXPECT_EQ(checks, 2);

    bool helpShown = false;
    // F1 opens the help modally and keyClick does not return until the dialog closes. This zero
    // timer fires inside the dialog's own event loop, finds it as the active modal widget and
    // accepts it. Any other modal widget casts to null and leaves helpShown false.
    QTimer::singleShot(0, &form, [&] {
        if (auto* help = qobject_cast<TFormHelp*>(QApplication::activeModalWidget())) {
            helpShown = true;
            help->accept();
        }
    });
    // The extension edit is not a folder edit, so F1 is shown to work from any edit.
    QTest::keyClick(Child<QLineEdit>(form, "EditUserExt"), Qt::Key_F1);
    EXPECT_TRUE(helpShown);
}

}  // namespace
}  // namespace pairsift

#include "InputTest.moc"
