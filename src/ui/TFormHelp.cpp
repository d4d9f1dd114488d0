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
#include <limits>
#include <string>

#include "UiFonts.h"
#include "UiTexts.h"
#include "Version.h"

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

// How high a label's text stands at a width; the line feed that ends its last
// line starts no line of its own.
int TextHeight(const QLabel& label, int width) {
    QString text = label.text();
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return label.fontMetrics()
        .boundingRect(QRect(0, 0, width, std::numeric_limits<int>::max() / 2),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
        .height();
}

constexpr int kDesignedWidth = 657;
// Below this the page scrolls across instead of wrapping its texts further.
constexpr int kNarrowestPage = 420;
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
    GroupBox6 = MakeGroup(page, "GroupBox6", ui_texts::kHelpMoreGroup, QRect(17, 671, 624, 0));
    LMore = MakeTextLabel(GroupBox6, "LMore", QRect(20, 24, 601, 0), QColor(64, 0, 96));
    GroupBox4 = MakeGroup(page, "GroupBox4", ui_texts::kHelpCautionGroup, QRect(17, 0, 624, 92));
    LCaution = MakeTextLabel(GroupBox4, "LCaution", QRect(20, 24, 601, 66), QColor(128, 0, 0));
    GroupBox2 = MakeGroup(page, "GroupBox2", ui_texts::kHelpCopyrightGroup, QRect(17, 0, 624, 89));
    LCopyright = MakeTextLabel(GroupBox2, "LCopyright", QRect(20, 24, 561, 49),
                               palette.color(QPalette::WindowText));
    scroller_->setWidget(content_);

    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/close.png")),
                              QString::fromUtf8(ui_texts::kClose), GroupBox2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(547, 49, 70, 33);
    BitBtn1->setIconSize(QSize(20, 20));
    BitBtn1->setAutoDefault(true);  // Enter presses it while it has the focus
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
    FitToScreen();
}

int TFormHelp::LayoutPage(int width) {
    const int group = width - 33;
    Image1->resize(group, Image1->height());
    // Each label is as high as its text needs at this width, never lower than
    // designed; the groups follow it, 6 pixels apart.
    const struct {
        QGroupBox* box;
        QLabel* label;
        int rightGap;
        int designedHeight;
        int below;
    } parts[] = {
        {GroupBox1, L1, 7, 193, 3},      {GroupBox3, LAction, 3, 234, 3},
        {GroupBox5, LDelete, 3, 81, 2},  {GroupBox6, LMore, 3, 0, 8},
        {GroupBox4, LCaution, 3, 66, 2}, {GroupBox2, LCopyright, 43, 49, 16},
    };
    int top = GroupBox1->y();
    for (const auto& part : parts) {
        const int labelWidth = group - part.label->x() - part.rightGap;
        part.label->resize(labelWidth,
                           std::max(part.designedHeight, TextHeight(*part.label, labelWidth)));
        part.box->setGeometry(part.box->x(), top, group,
                              part.label->y() + part.label->height() + part.below);
        top = part.box->geometry().bottom() + 1 + kSpacing;
    }
    BitBtn1->move(group - 77, GroupBox2->height() - 40);
    return GroupBox2->geometry().bottom() + 1 + kBottomMargin;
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
    QSize room(kDesignedWidth, std::numeric_limits<int>::max());
    if (on != nullptr) {
        const QRect area = on->availableGeometry();
        room = QSize(area.width() - kGuessedFrame.left() - kGuessedFrame.right(),
                     area.height() - kGuessedFrame.top() - kGuessedFrame.bottom());
    }
    // Narrower than designed, the texts wrap into more lines; too low, the page
    // scrolls, and its scroll bar takes width from it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    int width = std::max(kNarrowestPage, std::min(kDesignedWidth, room.width()));
    int height = LayoutPage(width);
    const bool down = height > room.height();
    if (down) {
        width = std::max(kNarrowestPage, std::min(kDesignedWidth, room.width() - bar));
        height = LayoutPage(width);
    }
    content_->resize(width, height);
    setFixedSize(std::min(width + (down ? bar : 0), room.width()), std::min(height, room.height()));
}

void TFormHelp::setVisible(bool visible) {
    // Placed before it is first shown, so that the window manager puts its frame
    // there: centred over the owner, inside the screen's available area.
    const QWidget* owner = parentWidget();
    if (visible && !isVisible() && owner != nullptr) {
        const QSize outer = size().grownBy(kGuessedFrame);
        QPoint at = owner->frameGeometry().center() - QPoint(outer.width() / 2, outer.height() / 2);
        if (const QScreen* on = owner->screen()) {
            const QRect area = on->availableGeometry();
            at.setX(std::clamp(at.x(), area.left(),
                               std::max(area.left(), area.right() + 1 - outer.width())));
            at.setY(std::clamp(at.y(), area.top(),
                               std::max(area.top(), area.bottom() + 1 - outer.height())));
        }
        move(at);
    }
    QDialog::setVisible(visible);
}

void TFormHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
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
