// The window's own options: the advanced settings of a check, the list sorted by
// pair, several rows chosen at once, and a file shown in its folder.
#include <gtest/gtest.h>
#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusError>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QtTest/QTest>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "BoxAnswerer.h"
#include "CsvReader.h"
#include "FolderOpener.h"
#include "ListedFiles.h"
#include "RemovalHook.h"
#include "ResultListModel.h"
#include "ScratchDataHome.h"
#include "TFormMain.h"
#include "TempDir.h"
#include "Widgets.h"
#include "WorkEnd.h"
#include "core/SearchTexts.h"

namespace pairsift {
namespace {

using test::BoxAnswerer;
using test::Child;
using test::TempDir;
namespace fs = std::filesystem;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class WindowOptions : public ::testing::Test {
  protected:
    void SetUp() override {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        QApplication::setActiveWindow(&form);
        list()->setFocus();
    }

    QTreeView* list() { return Child<QTreeView>(form, "ListView1"); }
    ResultListModel* model() { return form.ResultModel(); }
    // A pair of real files: base b/NAME and target t/NAME, of the given bytes.
    void AddPair(const std::string& name, const std::string& bytes) {
        const std::string base = dir.Write("b/" + name, bytes);
        const std::string target = dir.Write("t/" + name, bytes);
        form.AddDuplicatePair(test::ListedUnder(dir.Path(), base), bytes.size(),
                              test::ListedUnder(dir.Path(), target));
    }
    // Each row as "caption path-below-dir".
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int row = 0; row < model()->rowCount(); ++row) {
            rows.push_back(model()->Caption(row) + " " +
                           model()->Path(row).substr(dir.Path().size()));
        }
        return rows;
    }
    void ClickHeader(int section) {
        QHeaderView* header = list()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 10, 5));
    }
    void ClickRow(int row, Qt::KeyboardModifiers keys) {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, keys,
                          list()->visualRect(model()->index(row, 2)).center());
    }
    // Shift+Del on the rows chosen, answered as given, to the deletion's end.
    std::vector<test::SeenBox> DeleteChosen(std::deque<QMessageBox::StandardButton> answers) {
        // A box shown before took the focus while it was open.
        QApplication::setActiveWindow(&form);
        list()->setFocus();
        BoxAnswerer boxes(std::move(answers));
        test::ErrandEnds(form, [&] { QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier); });
        return boxes.seen;
    }

    // The window opens where the pointer is: on the large first screen, at its
    // designed size, whatever screen an earlier test left the pointer on.
    struct OnFirstScreen {
        OnFirstScreen() { QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center()); }
    };

    TempDir dir;
    test::ScratchDataHome dataHome{dir / "data"};
    OnFirstScreen onFirstScreen;
    TFormMain form;
};

// Closed at start, the window as it always was; opened, the list gives way, and
// every setting reaches the check's request.
TEST_F(WindowOptions, AdvancedSettingsReachTheRequest) {
    auto* group = Child<QWidget>(form, "GroupAdvanced");
    auto* button = Child<QToolButton>(form, "BAdvanced");
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(button->text(), Q("고급 설정"));
    const int listHeight = list()->height();
    button->click();
    EXPECT_TRUE(group->isVisible());
    EXPECT_LT(list()->height(), listHeight);
    EXPECT_LE(group->geometry().bottom(), Child<QWidget>(form, "Panel3")->y());
    for (const char* name : {"EditMinSize", "EditMaxSize", "EditExcludes"}) {
        EXPECT_TRUE(Child<QLineEdit>(form, name)->text().isEmpty()) << name;
    }
    EXPECT_FALSE(Child<QCheckBox>(form, "CBVerify")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(form, "CBFollowLinks")->isChecked());

    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(dir.MakeDir("b")));
    Child<QLineEdit>(form, "EditMinSize")->setText(" 10k ");
    Child<QLineEdit>(form, "EditMaxSize")->setText("2.5MiB");
    Child<QLineEdit>(form, "EditExcludes")->setText(Q(" .git  *.part cache/* 사진?.jpg "));
    Child<QCheckBox>(form, "CBVerify")->setChecked(true);
    Child<QCheckBox>(form, "CBFollowLinks")->setChecked(true);
    std::optional<SearchRequest> asked;
    form.SetCheckRunner([&](SearchView& view, std::stop_token) {
        asked = view.ReadRequest();
        return SearchOutcome::Completed;
    });
    ASSERT_TRUE(test::CheckEnds(form));
    ASSERT_TRUE(asked.has_value());
    EXPECT_EQ(asked->minSize, 10U * 1024);
    EXPECT_EQ(asked->maxSize, 5U * 512 * 1024);
    EXPECT_EQ(asked->excludes,
              (std::vector<std::string>{".git", "*.part", "cache/*", "사진?.jpg"}));
    EXPECT_TRUE(asked->verifyContents);
    EXPECT_TRUE(asked->followLinks);

    // Closed, the group's settings still apply, and its toggle says so.
    button->click();
    EXPECT_FALSE(group->isVisible());
    EXPECT_EQ(button->text(), Q("고급 설정 (적용 중)"));
    ASSERT_TRUE(test::CheckEnds(form));
    EXPECT_EQ(asked->minSize, 10U * 1024);
    button->click();
    EXPECT_EQ(button->text(), Q("고급 설정"));

    // Empty bounds are no bounds; equal ones take that one size.
    Child<QLineEdit>(form, "EditMinSize")->setText("1G");
    Child<QLineEdit>(form, "EditMaxSize")->setText("1g");
    ASSERT_TRUE(test::CheckEnds(form));
    EXPECT_EQ(asked->minSize, asked->maxSize);
    Child<QLineEdit>(form, "EditMinSize")->clear();
    Child<QLineEdit>(form, "EditMaxSize")->clear();
    ASSERT_TRUE(test::CheckEnds(form));
    EXPECT_EQ(asked->minSize, SearchRequest().minSize);
    EXPECT_EQ(asked->maxSize, SearchRequest().maxSize);
}

// What is not fit is a warning before the check starts, and no check starts.
TEST_F(WindowOptions, UnfitSettingsWarnBeforeTheCheck) {
    Child<QToolButton>(form, "BAdvanced")->click();
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(dir.MakeDir("b")));
    bool ran = false;
    form.SetCheckRunner([&](SearchView&, std::stop_token) {
        ran = true;
        return SearchOutcome::Completed;
    });
    const QString malformed = Q("크기는 숫자 뒤에 K, M, G, T를 붙여 쓰세요 (예: 10K, 2M).");
    const struct {
        const char* min;
        const char* max;
        const char* excludes;
        QString warning;
    } cases[] = {
        {"2.5", "", "", malformed},
        {"", "10KB", "", malformed},
        {"-1", "", "", malformed},
        {"K", "", "", malformed},
        {"2M", "1M", "", Q("최소 크기가 최대 크기보다 큽니다.")},
        {"", "17179869184T", "",
         Q("크기는 18446744073709551615 바이트(2^64-1)를 넘을 수 없습니다.")},
        {"", "", "ok ./cache",
         Q("제외할 패턴은 기준 폴더와 목적 폴더 아래의 경로로 쓰세요 (., .., //는 쓸 수 "
           "없습니다): ./cache")},
        {"", "", "a\\",
         Q("제외할 패턴은 \\ 하나로 끝날 수 없습니다. \\ 자체는 \\\\로 쓰세요: a\\")},
    };
    for (const auto& c : cases) {
        Child<QLineEdit>(form, "EditMinSize")->setText(Q(c.min));
        Child<QLineEdit>(form, "EditMaxSize")->setText(Q(c.max));
        Child<QLineEdit>(form, "EditExcludes")->setText(Q(c.excludes));
        BoxAnswerer boxes;
        Child<QPushButton>(form, "BStart")->click();
        EXPECT_FALSE(form.Searching()) << c.min << c.max << c.excludes;
        ASSERT_EQ(boxes.seen.size(), 1U) << c.min << c.max << c.excludes;
        EXPECT_EQ(boxes.seen[0].text, c.warning);
        EXPECT_EQ(boxes.seen[0].caption, Q("알림"));
        EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
    }
    EXPECT_FALSE(ran);
}

// A real check with the settings: small files and an excluded folder are left
// out; a pattern spelling out the base folder's own path is the engine's warning.
TEST_F(WindowOptions, AdvancedSettingsShapeARealCheck) {
    dir.Write("b/small.jpg", "tiny");
    dir.Write("t/small.jpg", "tiny");
    const std::string big = test::PatternBytes(3000);
    const std::string kept = dir.Write("b/big.jpg", big);
    const std::string copy = dir.Write("t/big.jpg", big);
    dir.Write("b/cache/c.jpg", big + "c");
    dir.Write("t/cache/c.jpg", big + "c");
    Child<QToolButton>(form, "BAdvanced")->click();
    Child<QLineEdit>(form, "EditStdFolder")->setText(QString::fromStdString(dir / "b"));
    Child<QLineEdit>(form, "EditTargetFolder")->setText(QString::fromStdString(dir / "t"));
    Child<QLineEdit>(form, "EditMinSize")->setText("1K");
    Child<QLineEdit>(form, "EditExcludes")->setText("cache");
    ASSERT_TRUE(test::CheckEnds(form));
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->Path(0), kept);
    EXPECT_EQ(model()->Path(1), copy);

    Child<QLineEdit>(form, "EditExcludes")->setText(QString::fromStdString(dir / "b"));
    BoxAnswerer boxes;
    ASSERT_TRUE(test::CheckEnds(form));
    ASSERT_EQ(boxes.seen.size(), 1U);
    EXPECT_EQ(boxes.seen[0].text, Q(texts::kExcludeSpellsFolder));
    EXPECT_EQ(boxes.seen[0].caption, Q("알림"));
    EXPECT_EQ(boxes.seen[0].icon, QMessageBox::Warning);
}

// A header click sorts the pairs: each pair's rows together, base first, with
// their numbers; size largest first, then smallest first; name by base path;
// #No the check's order. Then the batch, the undo and the saved list go by the
// order shown.
TEST_F(WindowOptions, PairsSortTogetherAndTheBatchFollows) {
    AddPair("c.jpg", "three");      // 5 bytes
    AddPair("a.jpg", "one");        // 3
    AddPair("b.jpg", "two bytes");  // 9
    AddPair("d.jpg", "four!");      // 5, after c
    const std::vector<std::string> found = Rows();
    ClickHeader(ResultListModel::SizeColumn);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3 b/b.jpg", " t/b.jpg", "1 b/c.jpg", " t/c.jpg",
                                                "4 b/d.jpg", " t/d.jpg", "2 b/a.jpg", " t/a.jpg"}));
    ClickHeader(ResultListModel::SizeColumn);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2 b/a.jpg", " t/a.jpg", "1 b/c.jpg", " t/c.jpg",
                                                "4 b/d.jpg", " t/d.jpg", "3 b/b.jpg", " t/b.jpg"}));
    ClickHeader(ResultListModel::NameColumn);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"2 b/a.jpg", " t/a.jpg", "3 b/b.jpg", " t/b.jpg",
                                                "1 b/c.jpg", " t/c.jpg", "4 b/d.jpg", " t/d.jpg"}));
    ClickHeader(ResultListModel::NumberColumn);
    EXPECT_EQ(Rows(), found);

    // The selection follows its row through a sort.
    ClickRow(6, {});  // base d
    ClickHeader(ResultListModel::SizeColumn);
    ASSERT_EQ(list()->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(model()->Path(list()->selectionModel()->selectedRows()[0].row()), dir / "b/d.jpg");

    // Deleted for good, in the order shown; t/d.jpg changed since the check and
    // stays, marked, in its place.
    dir.Write("t/d.jpg", "four?");
    std::vector<std::string> removed;
    const test::RemovalHook hook(
        [&](int, const std::string& name) { removed.push_back(name.substr(name.rfind('-') + 1)); });
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    {
        BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Ok});
        test::BatchEnds(form, [&] { Child<QPushButton>(form, "BDelete")->click(); });
    }
    EXPECT_EQ(removed, (std::vector<std::string>{"b.jpg", "c.jpg", "a.jpg"}));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3 b/b.jpg", "1 b/c.jpg", "4 b/d.jpg", " t/d.jpg",
                                                "2 b/a.jpg"}));
    EXPECT_TRUE(model()->KeptOutcome(3).has_value());

    // The saved list goes by the order shown too.
    const std::string saved = dir / "list.csv";
    form.SetSavePicker([&] { return std::optional<QString>(QString::fromStdString(saved)); });
    ASSERT_TRUE(test::ErrandEnds(form, [&] { Child<QAction>(form, "NSaveList")->trigger(); }));
    const test::CsvRows rows = test::ParseCsv(test::Slurp(saved));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1][2], dir / "b/d.jpg");

    // Pairs a check adds to a sorted list take their places; a new check lists
    // in its own order again.
    AddPair("e.jpg", "six!!!");  // 6 bytes, numbered as a check numbers it
    EXPECT_EQ(Rows()[1], "4 b/e.jpg");
    EXPECT_EQ(Rows()[2], " t/e.jpg");
    form.ClearResults();
    AddPair("f.jpg", "1");
    AddPair("g.jpg", "12");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"1 b/f.jpg", " t/f.jpg", "2 b/g.jpg", " t/g.jpg"}));
    EXPECT_FALSE(list()->header()->isSortIndicatorShown());
}

// Ctrl+click, Shift+click and Ctrl+A choose rows; Shift+Del asks once, naming
// the number, and deletes the file of each chosen row (a base and a target of
// different pairs here); Del drops the chosen rows and touches no file. Of the
// two files of one pair, the second is proven against the first, which is gone:
// it stays.
TEST_F(WindowOptions, SeveralRowsChosenAtOnce) {
    AddPair("a.jpg", "aaaa");
    AddPair("b.jpg", "bbbb");
    AddPair("c.jpg", "cccc");
    ClickRow(0, {});                   // base a
    ClickRow(3, Qt::ControlModifier);  // target b
    std::vector<test::SeenBox> seen = DeleteChosen({QMessageBox::No});
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].text, Q("선택한 파일 2개를 휴지통으로 옮기시겠습니까?"));
    EXPECT_EQ(seen[0].caption, Q("확인"));
    EXPECT_EQ(model()->rowCount(), 6);
    EXPECT_TRUE(fs::exists(dir / "b/a.jpg") && fs::exists(dir / "t/b.jpg"));

    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    seen = DeleteChosen({QMessageBox::Yes});
    ASSERT_EQ(seen.size(), 1U);  // no notice: both went
    EXPECT_EQ(seen[0].text, Q("선택한 파일 2개를 삭제하시겠습니까?"));
    EXPECT_FALSE(fs::exists(dir / "b/a.jpg") || fs::exists(dir / "t/b.jpg"));
    EXPECT_TRUE(fs::exists(dir / "t/a.jpg") && fs::exists(dir / "b/b.jpg"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{" t/a.jpg", "2 b/b.jpg", "3 b/c.jpg", " t/c.jpg"}));
    EXPECT_TRUE(list()->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("중복 파일 2개를 삭제했습니다."));

    // Both files of pair c: the base goes, the target is kept and says why.
    ClickRow(2, {});
    ClickRow(3, Qt::ShiftModifier);
    seen = DeleteChosen({QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_TRUE(seen[1].text.startsWith(Q("삭제하지 못한 파일이 1개 있습니다.\nc.jpg: ")))
        << seen[1].text.toStdString();
    EXPECT_FALSE(fs::exists(dir / "b/c.jpg"));
    EXPECT_TRUE(fs::exists(dir / "t/c.jpg"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{" t/a.jpg", "2 b/b.jpg", " t/c.jpg"}));
    EXPECT_TRUE(model()->KeptOutcome(2).has_value());

    // Ctrl+A and Del: every row dropped at once, no question, every file stays.
    QApplication::setActiveWindow(&form);
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(list()->selectionModel()->selectedRows().size(), 3);
    BoxAnswerer boxes;
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(boxes.seen.empty());
    EXPECT_EQ(model()->rowCount(), 0);
    EXPECT_TRUE(fs::exists(dir / "t/a.jpg") && fs::exists(dir / "b/b.jpg") &&
                fs::exists(dir / "t/c.jpg"));
}

// The rows chosen are the files deleted, also where a check adds pairs to the
// sorted list while the question is open and moves every chosen row; a file on
// two chosen rows counts once.
TEST_F(WindowOptions, ChosenRowsKeepTheirFilesWhileTheQuestionIsOpen) {
    AddPair("a.jpg", "aa");
    AddPair("b.jpg", "bbb");
    ClickHeader(ResultListModel::SizeColumn);  // largest first: b, then a
    ASSERT_EQ(Rows(), (std::vector<std::string>{"2 b/b.jpg", " t/b.jpg", "1 b/a.jpg", " t/a.jpg"}));
    ClickRow(0, {});                   // base b
    ClickRow(3, Qt::ControlModifier);  // target a
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    // A larger pair lands first while the box is open; then the box is answered.
    int questions = 0;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answerer.stop();
            ++questions;
            AddPair("c.jpg", "cccc");
            box->button(QMessageBox::Yes)->click();
        }
    });
    answerer.start(5);
    QApplication::setActiveWindow(&form);
    list()->setFocus();
    ASSERT_TRUE(test::ErrandEnds(
        form, [&] { QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier); }));
    ASSERT_EQ(questions, 1);
    EXPECT_FALSE(fs::exists(dir / "b/b.jpg") || fs::exists(dir / "t/a.jpg"));
    EXPECT_TRUE(fs::exists(dir / "t/b.jpg") && fs::exists(dir / "b/a.jpg") &&
                fs::exists(dir / "b/c.jpg") && fs::exists(dir / "t/c.jpg"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"3 b/c.jpg", " t/c.jpg", " t/b.jpg", "1 b/a.jpg"}));

    // One base file in two pairs, chosen on both rows: one file goes.
    const std::string base = dir.Write("b/x.jpg", "x");
    for (const char* name : {"t/x1.jpg", "t/x2.jpg"}) {
        form.AddDuplicatePair(test::ListedUnder(dir.Path(), base), 1,
                              test::ListedUnder(dir.Path(), dir.Write(name, "x")));
    }
    // Smallest first: the two pairs of x lead.
    ClickHeader(ResultListModel::SizeColumn);
    ASSERT_EQ(model()->Path(0), base);
    ASSERT_EQ(model()->Path(2), base);
    ClickRow(0, {});
    ClickRow(2, Qt::ControlModifier);
    const std::vector<test::SeenBox> seen = DeleteChosen({QMessageBox::Yes});
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(seen[0].text, Q("선택한 파일 1개를 삭제하시겠습니까?"));
    EXPECT_FALSE(fs::exists(base));
    EXPECT_TRUE(fs::exists(dir / "t/x1.jpg") && fs::exists(dir / "t/x2.jpg"));
    EXPECT_EQ(Child<QLabel>(form, "LStatus")->text(), Q("중복 파일 1개를 삭제했습니다."));
}

// Every row chosen: each pair's base goes and its target stays. The notice names
// the first files kept and counts the rest, so a long list gives a box that fits
// the screen, not one line per pair.
TEST_F(WindowOptions, ChosenNoticeNamesTheFirstKeptFiles) {
    for (int i = 0; i < 25; ++i) {
        AddPair("p" + std::to_string(100 + i) + ".jpg", "data" + std::to_string(i));
    }
    Child<QCheckBox>(form, "CBTrash")->setChecked(false);
    QTest::keyClick(list(), Qt::Key_A, Qt::ControlModifier);
    const std::vector<test::SeenBox> seen = DeleteChosen({QMessageBox::Yes});
    ASSERT_EQ(seen.size(), 2U);
    EXPECT_EQ(seen[0].text, Q("선택한 파일 50개를 삭제하시겠습니까?"));
    const QStringList lines = seen[1].text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 22);
    EXPECT_EQ(lines[0], Q("삭제하지 못한 파일이 25개 있습니다."));
    EXPECT_TRUE(lines[1].startsWith(Q("p100.jpg: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[20].startsWith(Q("p119.jpg: "))) << lines[20].toStdString();
    EXPECT_EQ(lines[21], Q("그 밖에 5개 파일이 남아 있습니다. 까닭은 각 행에 표시됩니다."));
    EXPECT_EQ(model()->rowCount(), 25);
    for (int i = 0; i < 25; ++i) {
        const std::string name = "p" + std::to_string(100 + i) + ".jpg";
        EXPECT_TRUE(!fs::exists(dir / ("b/" + name)) && fs::exists(dir / ("t/" + name))) << name;
    }
}

// A private session bus for a test: its own dbus-daemon, named in the
// environment while the object lives; nothing when the daemon cannot be run.
class PrivateBus {
  public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(10000) || !daemon_.waitForReadyRead(10000)) {
            return;
        }
        address_ = daemon_.readLine().trimmed();
        if (const char* old = std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            old_ = old;
        }
        setenv("DBUS_SESSION_BUS_ADDRESS", address_.constData(), 1);
    }
    ~PrivateBus() {
        if (old_) {
            setenv("DBUS_SESSION_BUS_ADDRESS", old_->c_str(), 1);
        } else {
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        }
        daemon_.kill();
        daemon_.waitForFinished(10000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    const QByteArray& Address() const { return address_; }
    qint64 Pid() const { return daemon_.processId(); }

  private:
    QProcess daemon_;
    QByteArray address_;
    std::optional<std::string> old_;
};

// A file manager on the bus: takes what it is asked to show.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public:
    QStringList shown;
  public slots:
    void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown += uris; }
};

// An opener that writes what it was asked to open to a file, first on the PATH.
class FakeOpener {
  public:
    explicit FakeOpener(const TempDir& dir)
        : out_(dir / "opened.txt"), old_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        dir.Write("bin/xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + out_ + ".part'\nmv '" +
                                      out_ + ".part' '" + out_ + "'\n");
        fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
        setenv("PATH", (dir / "bin:" + old_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", old_.c_str(), 1); }
    FakeOpener(const FakeOpener&) = delete;
    FakeOpener& operator=(const FakeOpener&) = delete;
    // What it was asked to open, once it was.
    std::string Opened() const {
        if (!QTest::qWaitFor([this] { return fs::exists(out_); }, 10000)) {
            return {};
        }
        return test::Slurp(out_);
    }

  private:
    std::string out_;
    std::string old_;
};

// 폴더 열기 asks the desktop's file manager to show the row's file, its name as
// its bytes; without one on the bus, the folder goes to the desktop's opener.
TEST_F(WindowOptions, OpenFolderShowsTheFileInItsFolder) {
    AddPair("odd\xff name.jpg", "data");
    const QByteArray uri =
        "file://" + QByteArray::fromStdString(dir / "t/odd\xff name.jpg").toPercentEncoding("/");
    ClickRow(1, {});
    const QByteArray folder =
        "file://" + QByteArray::fromStdString(dir / "t/").toPercentEncoding("/");
    {
        // No bus at all: the folder goes to the opener.
        const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        const std::optional<std::string> old =
            session != nullptr ? std::optional<std::string>(session) : std::nullopt;
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        const FakeOpener opener(dir);
        ASSERT_TRUE(
            test::ErrandEnds(form, [&] { Child<QAction>(form, "NOpenFolder")->trigger(); }));
        EXPECT_EQ(opener.Opened(), folder.toStdString());
        if (old) {
            setenv("DBUS_SESSION_BUS_ADDRESS", old->c_str(), 1);
        }
        fs::remove(dir / "opened.txt");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed (Debian: dbus-daemon): no file manager on a "
                        "bus tried";
    }
    const PrivateBus bus;
    if (bus.Address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon does not run here: no file manager on a bus tried";
    }
    const QString name = QStringLiteral("fake-file-manager");
    {
        QDBusConnection connection =
            QDBusConnection::connectToBus(QString::fromLatin1(bus.Address()), name);
        ASSERT_TRUE(connection.isConnected()) << connection.lastError().message().toStdString();
        FakeFileManager manager;
        ASSERT_TRUE(connection.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                              &manager, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        const FakeOpener opener(dir);
        ASSERT_TRUE(
            test::ErrandEnds(form, [&] { Child<QAction>(form, "NOpenFolder")->trigger(); }));
        ASSERT_EQ(manager.shown.size(), 1);
        EXPECT_EQ(manager.shown[0].toLatin1(), uri);
        EXPECT_FALSE(fs::exists(dir / "opened.txt")) << "shown, not opened";
        connection.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    }
    QDBusConnection::disconnectFromBus(name);
    // A bus without a file manager: the folder is opened.
    const FakeOpener opener(dir);
    ASSERT_TRUE(test::ErrandEnds(form, [&] { Child<QAction>(form, "NOpenFolder")->trigger(); }));
    EXPECT_EQ(opener.Opened(), folder.toStdString());
    EXPECT_EQ(
        Child<QMenu>(form, "PopupMenu1")->actions().count(Child<QAction>(form, "NOpenFolder")), 1);
}

// A bus daemon that stopped answering holds the connection itself, not only the
// call: once the answer's time is over the folder goes to the opener all the same,
// so the errand, and every errand after it, is not held for good.
TEST_F(WindowOptions, OpenFolderOnAHungBusStillOpensTheFolder) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
        GTEST_SKIP() << "dbus-daemon is not installed (Debian: dbus-daemon): no bus to hang";
    }
    const PrivateBus bus;
    if (bus.Address().isEmpty()) {
        GTEST_SKIP() << "dbus-daemon does not run here: no bus to hang";
    }
    const std::string file = dir.Write("t/x.jpg", "data");
    const FakeOpener opener(dir);
    ASSERT_EQ(kill(static_cast<pid_t>(bus.Pid()), SIGSTOP), 0);
    std::atomic<bool> ended{false};
    std::thread show([&] {
        FolderOpener::Show(file, std::chrono::milliseconds(300));
        ended = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return ended.load(); }, 15000);
    // Lets a connection still waiting go on, so that the thread ends either way.
    kill(static_cast<pid_t>(bus.Pid()), SIGCONT);
    show.join();
    EXPECT_TRUE(inTime) << "held by the bus";
    EXPECT_EQ(
        opener.Opened(),
        ("file://" + QByteArray::fromStdString(dir / "t/").toPercentEncoding("/")).toStdString());
}

}  // namespace
}  // namespace pairsift

#include "WindowOptionsTest.moc"
