// The windows on the test screens (tests/ui/screens.json): a large one, 1366x768
// at 125 %, 1280x1024 at 200 % and, too small for the controls, 1024x600 at 200 %.
#include <gtest/gtest.h>
#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTreeView>
#include <QWindow>
#include <QtTest/QTest>

#include <string>
#include <vector>

#include "TFormHelp.h"
#include "TFormMain.h"
#include "Widgets.h"
#include "WindowFit.h"

namespace pairsift {
namespace {

using test::Child;

QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

QScreen* Screen(const char* name) {
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen->name() == QLatin1String(name)) {
            return screen;
        }
    }
    return nullptr;
}

// A window opens on the screen the pointer is on.
void PointAt(QScreen& screen) {
    QCursor::setPos(screen.geometry().center());
}

// The slogan is drawn over the banner; the copyright notice's label reaches under
// the close button, whose place its short lines leave free.
bool DrawnOver(const QWidget* top, const QWidget* below) {
    return (top->objectName() == "Label6" && below->objectName() == "Image1") ||
           (top->objectName() == "BitBtn1" && below->objectName() == "LCopyright");
}

// Named controls that reach out of the given rectangle (in the window's
// coordinates) or out of their parent, or that overlap a named sibling.
std::vector<std::string> Misplaced(const QWidget& window, const QRect& within) {
    std::vector<std::string> wrong;
    std::vector<const QWidget*> named;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        if (w->isVisibleTo(&window) && !w->objectName().isEmpty() &&
            !w->objectName().startsWith(QLatin1String("qt_")) &&
            qobject_cast<const QMenu*>(w) == nullptr) {
            named.push_back(w);
        }
    }
    for (const QWidget* w : named) {
        const QRect inWindow(w->mapTo(&window, QPoint(0, 0)), w->size());
        if (!within.contains(inWindow) || !w->parentWidget()->rect().contains(w->geometry())) {
            wrong.push_back(w->objectName().toStdString() + " at " + Text(inWindow));
        }
        for (const QWidget* other : named) {
            if (other <= w || other->parentWidget() != w->parentWidget() || DrawnOver(w, other) ||
                DrawnOver(other, w)) {
                continue;
            }
            // The kinds of file stand 14 to 16 pixels apart in boxes 17 high: their
            // empty edges meet.
            const QRect both = w->geometry().intersected(other->geometry());
            if (both.height() > 3 && both.width() > 3) {
                wrong.push_back(w->objectName().toStdString() + " over " +
                                other->objectName().toStdString());
            }
        }
    }
    return wrong;
}

// The frame and its title bar inside the screen's available area, the minimum
// size too.
void ExpectInside(const QWidget& window, const QScreen& screen) {
    const QRect area = screen.availableGeometry();
    const QRect frame = window.frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << Text(frame) << " in " << Text(area);
    const QSize frameSize = frame.size() - window.size();
    EXPECT_LE(window.minimumWidth() + frameSize.width(), area.width());
    EXPECT_LE(window.minimumHeight() + frameSize.height(), area.height());
}

const struct ScreenCase {
    const char* name;
    bool designedSize;  // room for 822x699
    bool scrolls;       // too small for the controls
} kScreens[] = {
    {"main 1920x1080 100%", true, false},
    {"small 1366x768 125%", false, false},
    {"tall 1280x1024 200%", false, false},
    {"tiny 1024x600 200%", false, true},
};

TEST(ScreenFit, MainWindowOpensInsideEachScreenAndNothingIsCutAtItsMinimum) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        QScreen* screen = Screen(c.name);
        ASSERT_NE(screen, nullptr) << "the test screens are missing";
        PointAt(*screen);
        TFormMain form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        EXPECT_EQ(form.screen(), screen);
        ExpectInside(form, *screen);
        if (c.designedSize) {
            EXPECT_EQ(form.size(), QSize(822, 699));
        }
        // The list takes the loss: the strips around it keep their heights.
        const auto* list = Child<QTreeView>(form, "ListView1");
        EXPECT_EQ(Child<QGroupBox>(form, "GroupBox1")->height(), 181);
        EXPECT_EQ(Child<QWidget>(form, "Panel2")->height(), 49);
        EXPECT_EQ(Child<QWidget>(form, "Panel3")->height(), 47);

        form.resize(form.minimumSize());
        QCoreApplication::processEvents();
        const auto* scroller = Child<QScrollArea>(form, "ScrollArea");
        const bool bars = scroller->verticalScrollBar()->isVisible() ||
                          scroller->horizontalScrollBar()->isVisible();
        EXPECT_EQ(bars, c.scrolls);
        EXPECT_GE(list->height(), 3 * list->fontMetrics().height()) << "a few rows stay in sight";
        // Where the controls fit, each lies inside the window; where they cannot,
        // inside the page that scrolls.
        const QRect within =
            c.scrolls ? QRect(QPoint(0, 0), scroller->widget()->size()) : form.rect();
        const QWidget& frame = c.scrolls ? *scroller->widget() : form;
        EXPECT_EQ(Misplaced(frame, within), std::vector<std::string>{});
        EXPECT_GE(form.minimumWidth(), c.scrolls ? 1 : Child<QWidget>(form, "BDelete")->width());
    }
}

// Taken to a smaller screen, the window fits it and so does its minimum; back on
// the large one, nothing needs to scroll again.
TEST(ScreenFit, MainWindowMovedToAnotherScreenFitsThatOne) {
    QScreen* main = Screen("main 1920x1080 100%");
    QScreen* tiny = Screen("tiny 1024x600 200%");
    ASSERT_TRUE(main != nullptr && tiny != nullptr) << "the test screens are missing";
    PointAt(*main);
    TFormMain form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QSize needed = form.minimumSize();
    for (QScreen* to : {tiny, main}) {
        SCOPED_TRACE(to->name().toStdString());
        form.windowHandle()->setScreen(to);
        form.move(to->availableGeometry().topLeft());
        QCoreApplication::processEvents();
        ASSERT_EQ(form.screen(), to);
        ExpectInside(form, *to);
    }
    EXPECT_EQ(form.minimumSize(), needed);
}

TEST(ScreenFit, HelpWindowOpensInsideEachScreenWithItsNewGroup) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.name);
        QScreen* screen = Screen(c.name);
        ASSERT_NE(screen, nullptr);
        PointAt(*screen);
        TFormMain owner;
        owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
        TFormHelp help(&owner);
        help.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
        ExpectInside(help, *screen);
        const auto* more = Child<QGroupBox>(help, "GroupBox6");
        EXPECT_EQ(more->title(), Q(" 그 밖의 기능과 단축키 "));
        // The whole page is there to scroll to; nothing on it is cut or overlaps.
        const auto* page = Child<QScrollArea>(help, "ScrollArea")->widget();
        EXPECT_EQ(Misplaced(*page, page->rect()), std::vector<std::string>{});
        // Every label as high as its text at its width (the closing line feed
        // starts no line).
        for (const char* name : {"L1", "LAction", "LDelete", "LMore", "LCaution", "LCopyright"}) {
            const auto* label = Child<QLabel>(help, name);
            const QRect text = label->fontMetrics().boundingRect(
                QRect(0, 0, label->width(), 100000), Qt::TextWordWrap, label->text().chopped(1));
            EXPECT_GE(label->height(), text.height()) << name << " is cut";
        }
        EXPECT_TRUE(Child<QWidget>(help, "BitBtn1")->hasFocus());
    }
}

// The fitting alone, as a function of the area and the frame.
TEST(ScreenFit, FitWindowKeepsTheDesignedSizeWhereThereIsRoom) {
    const QSize designed(822, 699);
    const QSize needed(586, 410);
    const QMargins frame(4, 30, 4, 4);
    const struct {
        QRect area;
        QSize size;
        QSize minimum;
        bool tooSmall;
    } cases[] = {
        {QRect(0, 0, 1920, 1080), designed, needed, false},
        // 1366x768 at 125 % with a panel of 32 pixels at the top.
        {QRect(0, 26, 1093, 588), QSize(822, 554), needed, false},
        {QRect(1093, 0, 640, 512), QSize(632, 478), needed, false},
        {QRect(0, 0, 512, 300), QSize(504, 266), QSize(504, 266), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Text(c.area));
        const WindowFit fit = FitWindow(designed, needed, c.area, frame);
        EXPECT_EQ(fit.size, c.size);
        EXPECT_EQ(fit.minimum, c.minimum);
        EXPECT_EQ(fit.tooSmall, c.tooSmall);
        const QRect outer(fit.framePos, fit.size.grownBy(frame));
        EXPECT_TRUE(c.area.contains(outer)) << Text(outer);
    }
}

}  // namespace
}  // namespace pairsift
