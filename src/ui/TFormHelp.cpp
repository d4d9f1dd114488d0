#include "TFormHelp.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <string>

#include "UiFonts.h"
#include "UiTexts.h"
#include "Version.h"
#include "WindowFit.h"

namespace {

// Every line ends in a line feed, the last one too.
template <typename Texts>
QString Lines(const Texts& lines) {
    QString text;
    for (const char* line : lines) {
        text += QString::fromUtf8(line) + QLatin1Char('\n');
    }
    return text;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title, QRect geometry) {
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(geometry);
    return group;
}

// A label of fixed size that wraps words and cuts off what does not fit.
QLabel* MakeTextLabel(QWidget* parent, const char* name, QRect geometry, const QColor& color) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setFont(TahomaFont(13));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

constexpr int kDesignedWidth = 657;
// Where a group's label starts, and the room below it.
constexpr int kLabelTop = 24;
constexpr int kGroupBottom = 8;
// Between the groups, and below the last one.
constexpr int kSpacing = 6;
constexpr int kBottomMargin = 12;
// A frame guessed for the window manager's: a tool window's title bar and thin
// borders.
constexpr QMargins kGuessedFrame(6, 30, 6, 6);

}  // namespace

TFormHelp::TFormHelp(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QString::fromUtf8(ui_texts::kHelpCaption));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFont(GulimFont(12));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    // The groups stand in a page of their own, which scrolls where the screen is
    // too small for the whole of it.
    scroller_ = new QScrollArea(this);
    scroller_->setObjectName(QStringLiteral("ScrollArea"));
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setPalette(palette);
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("Content"));
    content_->setAutoFillBackground(true);
    content_->setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller_);
    QWidget* page = content_;

    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 8, 624, 57);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/banner.png")));

    GroupBox1 = MakeGroup(page, "GroupBox1", ui_texts::kHelpBasicsGroup, QRect(17, 71, 624, 217));
    L1 = MakeTextLabel(GroupBox1, "L1", QRect(16, 21, 601, 193), QColor(0, 128, 128));
    GroupBox3 = MakeGroup(page, "GroupBox3", ui_texts::kHelpStepsGroup, QRect(17, 294, 624, 258));
    LAction = MakeTextLabel(GroupBox3, "LAction", QRect(20, 21, 601, 234), QColor(0, 0, 128));
    GroupBox5 =
        MakeGroup(page, "GroupBox5", ui_texts::kHelpDeletingGroup, QRect(17, 558, 624, 107));
    LDelete = MakeTextLabel(GroupBox5, "LDelete", QRect(20, 24, 601, 81), QColor(0, 96, 0));
    // As high as its text needs where the font wraps it: nothing of it is cut.
    GroupBox6 = MakeGroup(page, "GroupBox6", ui_texts::kHelpMoreGroup, QRect(17, 671, 624, 0));
    LMore = MakeTextLabel(GroupBox6, "LMore", QRect(20, kLabelTop, 601, 0), QColor(64, 0, 96));
    LMore->setText(Lines(ui_texts::kHelpMore));
    LMore->resize(601, LMore->heightForWidth(601));
    GroupBox6->resize(624, kLabelTop + LMore->height() + kGroupBottom);
    int top = GroupBox6->geometry().bottom() + 1 + kSpacing;
    GroupBox4 = MakeGroup(page, "GroupBox4", ui_texts::kHelpCautionGroup, QRect(17, top, 624, 92));
    LCaution = MakeTextLabel(GroupBox4, "LCaution", QRect(20, 24, 601, 66), QColor(128, 0, 0));
    top += GroupBox4->height() + kSpacing;
    GroupBox2 =
        MakeGroup(page, "GroupBox2", ui_texts::kHelpCopyrightGroup, QRect(17, top, 624, 89));
    LCopyright = MakeTextLabel(GroupBox2, "LCopyright", QRect(20, 24, 561, 49),
                               palette.color(QPalette::WindowText));
    content_->resize(kDesignedWidth, GroupBox2->geometry().bottom() + 1 + kBottomMargin);
    scroller_->setWidget(content_);

    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/close.png")),
                              QString::fromUtf8(ui_texts::kClose), GroupBox2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(547, 49, 70, 33);
    BitBtn1->setIconSize(QSize(20, 20));
    BitBtn1->setAutoDefault(true);  // Enter presses it while it has the focus
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    FitToScreen();
    FormCreate();
}

void TFormHelp::FitToScreen() {
    const QWidget* owner = parentWidget();
    const QScreen* on = owner != nullptr ? owner->screen() : nullptr;
    if (on == nullptr) {
        on = QGuiApplication::screenAt(QCursor::pos());
    }
    if (on == nullptr) {
        on = QGuiApplication::primaryScreen();
    }
    const QSize page = content_->size();
    QSize size = page;
    if (on != nullptr) {
        // A vertical scroll bar widens the window by its own width where that fits.
        const QRect area = on->availableGeometry();
        const int roomHeight = area.height() - kGuessedFrame.top() - kGuessedFrame.bottom();
        if (page.height() > roomHeight) {
            size.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        }
        size = FitWindow(size, QSize(1, 1), area, kGuessedFrame).size;
    }
    setFixedSize(size);
}

void TFormHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Centred over the owner, and inside the screen's available area, its title
    // bar too.
    if (const QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        const QSize outer = size().grownBy(kGuessedFrame);
        QPoint at = frame.center() - QPoint(outer.width() / 2, outer.height() / 2);
        if (const QScreen* on = owner->screen()) {
            const QRect area = on->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - outer.width())));
            at.setY(std::clamp(at.y(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - outer.height())));
        }
        move(at);
    }
    BitBtn1->setFocus();
}

void TFormHelp::FormCreate() {
    L1->setText(Lines(ui_texts::kHelpBasics));
    LAction->setText(Lines(ui_texts::kHelpSteps));
    LDelete->setText(Lines(ui_texts::kHelpDeleting));
    LMore->setText(Lines(ui_texts::kHelpMore));
    LCaution->setText(Lines(ui_texts::kHelpCaution));
    // Appended, not added: GCC 12 reports false bounds errors inside libstdc++
    // where literals are added to a string.
    std::string copyright = "Pairsift ";
    copyright.append(pairsift::kShortVersion).append(ui_texts::kCopyrightSuffix);
    const std::array<const char*, 2> lines{copyright.c_str(), ui_texts::kLicence};
    LCopyright->setText(Lines(lines));
}
