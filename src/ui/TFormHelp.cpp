#include "TFormHelp.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <array>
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

}  // namespace

TFormHelp::TFormHelp(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormHelp"));
    setWindowTitle(QString::fromUtf8(ui_texts::kHelpCaption));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(657, 870);
    setFont(GulimFont(12));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 8, 624, 57);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/banner.png")));

    GroupBox1 = MakeGroup(this, "GroupBox1", ui_texts::kHelpBasicsGroup, QRect(17, 71, 624, 217));
    L1 = MakeTextLabel(GroupBox1, "L1", QRect(16, 21, 601, 193), QColor(0, 128, 128));
    GroupBox3 = MakeGroup(this, "GroupBox3", ui_texts::kHelpStepsGroup, QRect(17, 294, 624, 258));
    LAction = MakeTextLabel(GroupBox3, "LAction", QRect(20, 21, 601, 234), QColor(0, 0, 128));
    GroupBox5 =
        MakeGroup(this, "GroupBox5", ui_texts::kHelpDeletingGroup, QRect(17, 558, 624, 107));
    LDelete = MakeTextLabel(GroupBox5, "LDelete", QRect(20, 24, 601, 81), QColor(0, 96, 0));
    GroupBox4 = MakeGroup(this, "GroupBox4", ui_texts::kHelpCautionGroup, QRect(17, 671, 624, 92));
    LCaution = MakeTextLabel(GroupBox4, "LCaution", QRect(20, 24, 601, 66), QColor(128, 0, 0));
    GroupBox2 =
        MakeGroup(this, "GroupBox2", ui_texts::kHelpCopyrightGroup, QRect(17, 769, 624, 89));
    LCopyright = MakeTextLabel(GroupBox2, "LCopyright", QRect(20, 24, 561, 49),
                               palette.color(QPalette::WindowText));

    BitBtn1 = new QPushButton(QIcon(QStringLiteral(":/close.png")),
                              QString::fromUtf8(ui_texts::kClose), GroupBox2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(547, 49, 70, 33);
    BitBtn1->setIconSize(QSize(20, 20));
    BitBtn1->setAutoDefault(false);
    BitBtn1->setAutoDefault(true);  // Enter presses it while it has the focus
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

void TFormHelp::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QWidget* owner = parentWidget()) {
        const QRect frame = owner->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    BitBtn1->setFocus();
}

void TFormHelp::FormCreate() {
    L1->setText(Lines(ui_texts::kHelpBasics));
    LAction->setText(Lines(ui_texts::kHelpSteps));
    LDelete->setText(Lines(ui_texts::kHelpDeleting));
    LCaution->setText(Lines(ui_texts::kHelpCaution));
    // Appended, not added: GCC 12 reports false bounds errors inside libstdc++
    // where literals are added to a string.
    std::string copyright = "Pairsift ";
    copyright.append(pairsift::kShortVersion).append(ui_texts::kCopyrightSuffix);
    const std::array<const char*, 2> lines{copyright.c_str(), ui_texts::kLicence};
    LCopyright->setText(Lines(lines));
}
