#include "TFormHelp.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <string>

#include "UiFonts.h"
#include "Version.h"

namespace {

// Every line ends in a line feed, the last one too.
QString Lines(std::initializer_list<const char*> lines) {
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
    setWindowTitle(QString::fromUtf8("도움말 & Copyright"));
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

    GroupBox1 = MakeGroup(this, "GroupBox1", " 기본 내용 ", QRect(17, 71, 624, 217));
    L1 = MakeTextLabel(GroupBox1, "L1", QRect(16, 21, 601, 193), QColor(0, 128, 128));
    GroupBox3 = MakeGroup(this, "GroupBox3", " 동작 방법 ", QRect(17, 294, 624, 258));
    LAction = MakeTextLabel(GroupBox3, "LAction", QRect(20, 21, 601, 234), QColor(0, 0, 128));
    GroupBox5 = MakeGroup(this, "GroupBox5", " 삭제와 휴지통 ", QRect(17, 558, 624, 107));
    LDelete = MakeTextLabel(GroupBox5, "LDelete", QRect(20, 24, 601, 81), QColor(0, 96, 0));
    GroupBox4 = MakeGroup(this, "GroupBox4", " 주의할 점 ", QRect(17, 671, 624, 92));
    LCaution = MakeTextLabel(GroupBox4, "LCaution", QRect(20, 24, 601, 66), QColor(128, 0, 0));
    GroupBox2 = MakeGroup(this, "GroupBox2", " Copyright ", QRect(17, 769, 624, 89));
    LCopyright = MakeTextLabel(GroupBox2, "LCopyright", QRect(20, 24, 561, 49),
                               palette.color(QPalette::WindowText));

    BitBtn1 =
        new QPushButton(QIcon(QStringLiteral(":/close.png")), QString::fromUtf8("닫기"), GroupBox2);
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
    L1->setText(Lines({
        "이 프로그램은 하드디스크에서 중복되는 파일을 찾아 중복분을 삭제할 수 있도록 해 줍니다.",
        "또는 프로그램 소스 등의 같은 파일의 존재여부를 검사할 때도 유용하게 사용될 수 있습니다.",
        "",
        "기준 폴더의 파일과 목적 폴더의 파일를 비교해서 같은 것을 찾아 줍니다.",
        "파일은 파일명과 무관하게 내부 내용이 같은 것은 것인가를 비교합니다.",
        "대상 파일은 확장자로 찾습니다. 종류별 또는 사용자가 지정하는 확장자의 파일이 대상입니다.",
        "",
        "그림 파일은    jpg bmp png jpeg gif tif tiff wmf ai ",
        "동영상 파일은 avi wmv mp4 mkv mpg mpeg asf flk rm ",
        "오디오 파일은 mp3 wma ogg wav flac ape ",
        "압축 파일은    zip rar alz cab tar z 가 대상이며, ",
        "이 외의 파일을 원할 경우 사용자 지정 확장자 란에 확장자를 한칸씩 띄워서 열거하면 됩니다.",
    }));
    LAction->setText(Lines({
        "1. 원하는 파일의 종류를 선택합니다. ",
        "2. 기준 폴더를 선택합니다. ",
        "3. 목적 폴더를 선택합니다. 기준 폴더와 비교하여 같은 것이 있으면 삭제될 파일이 있는 "
        "폴더입니다. ",
        "    만일 기준 폴더 내의 중복되는 이미지 파일 등의 중복 파일을 검사하고자 한다면 이 곳을 "
        "비우면 ",
        "    됩니다. 즉 기준폴더와 목적폴더가 같으면 기준폴더 내의 중복파일 검사를 하게 됩니다.",
        "    모든 폴더는 하위 폴더를 자동으로 포함하여 검사합니다.",
        "4. 검사 시작을 누릅니다.",
        "5. 우선 대상이 되는 파일 목록을 만들고 다음으로 파일 내용 비교를 합니다. ",
        "    중복 파일이 발견되면 리스트에 열거해 줍니다. 열거는 기준 파일명 한줄과 그 아래에 ",
        "    발견한 중복 파일을 동시에 열거합니다. 목적폴더 쪽은 파일명만을 표시 합니다.",
        "6. 발견한 파일을 더블 클릭하면 그림이나 동영상은 바로 확인 할 수 있습니다.",
        "7. 목적 폴더의 중복파일을 지우려면 하단의 일괄 삭제 버턴을 눌러 한번에 삭제할 수 "
        "있습니다.",
        "8. 또는 하나씩 수동으로 지울수 있는데 파일 리스트 위에서 오른쪽 버턴을 누르면 삭제 팝업 "
        "메뉴가",
        "    나오니 이를 이용하면 됩니다. 또는 목록만 삭제해서 실제 파일은 삭제에서 제외시킬 수 "
        "있습니다. ",
        "    오른쪽 팝업 메뉴는 기준 폴더의 파일도 삭제할 수 있습니다.",
        "",
    }));
    LDelete->setText(Lines({
        "- '휴지통으로 이동'을 켜 두면 (처음부터 켜져 있습니다) 지운 파일을 휴지통에서 되살릴 수 "
        "있습니다.",
        "- 일괄 삭제는 지우기 직전에 파일마다 다시 확인합니다. 두 파일 모두 링크를 거치지 않고 "
        "실제 "
        "폴더로",
        "  닿으며, 검사 때 목록에 올린 바로 그 파일이고, 처음부터 끝까지 내용이 같을 때만 "
        "지웁니다.",
        "- 그렇지 않은 파일은 지우지 않고 목록에 회색 기울임 글씨와 경고 표시로 남깁니다. 마우스를 "
        "올리면",
        "  그 까닭이 보입니다. 짝이 되는 파일이 목록에서 없어진 줄은 바탕색을 달리해 보여 줍니다.",
    }));
    LCaution->setText(Lines({
        "- 수천 수만개의 파일을 비교해야 할 경우가 많아, 속도 문제 때문에 파일의 내용중 일부분만 "
        "추출해서",
        "  비교합니다. 그러므로, 아주 중요한 파일인 경우 반드시 삭제에 신중을 기하시기 바랍니다.",
        "- 비교할 파일이 많은 경우는 시간이 많이 걸릴 수 있습니다.",
        "- 이 프로그램 사용에 따른 어떤 문제도 제작자는 책임지지 않습니다.",
    }));
    const std::string copyright = std::string("Pairsift ") + pairsift::kShortVersion +
                                  "  Copyright (c) 2026 The Pairsift developers.";
    LCopyright->setText(Lines({
        copyright.c_str(),
        "MIT 라이선스로 배포되는 자유 소프트웨어입니다.",
    }));
}
