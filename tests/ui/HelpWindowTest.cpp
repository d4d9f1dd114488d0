/*
 * Builds the help dialog under a plain owner widget and checks it through its named children,
 * found with Child: the object name and title, a fixed size, every group title and the close
 * button's text, the content of the long labels, their word wrapping and geometry, and that the
 * close button accepts the dialog. The short labels are compared whole. The long ones are checked
 * by their line counts, their opening and closing text and a set of fragments, so each topic the
 * help must cover is pinned down.
 */
#include <gtest/gtest.h>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "TFormHelp.h"
#include "Widgets.h"

namespace pairsift {
namespace {

using test::Child;

// Converts a UTF-8 literal to QString, so the expected Korean texts compare as QString with the
// widgets' properties.
QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

TEST(HelpWindow, TextsLayoutAndClosing) {
    // The owner is declared before the dialog, so the dialog is destroyed first and leaves its
    // parent's child list before the owner goes away.
    QWidget owner;
    TFormHelp help(&owner);
    EXPECT_EQ(help.objectName(), "FormHelp");
    EXPECT_EQ(help.windowTitle(), Q("도움말 & Copyright"));
    // As designed on a screen with room for it (the page; the window is only as
    // high as the screen allows, ScreenFitTest), and not resizable.
    EXPECT_EQ(Child<QScrollArea>(help, "ScrollArea")->widget()->width(), 657);
    // Equal minimum and maximum sizes are what keep the user from resizing the dialog.
    EXPECT_EQ(help.minimumSize(), help.maximumSize());
    // One table of object name, property name and expected text, read through QObject::property,
    // lets group titles (title) and label or button texts (text) share a single loop.
    const struct {
        const char* name;
        const char* property;
        QString value;
    } controls[] = {
        {"GroupBox1", "title", Q(" 기본 내용 ")},
        {"GroupBox3", "title", Q(" 동작 방법 ")},
        {"GroupBox5", "title", Q(" 삭제와 휴지통 ")},
        {"GroupBox6", "title", Q(" 그 밖의 기능과 단축키 ")},
        {"GroupBox4", "title", Q(" 주의할 점 ")},
        {"GroupBox2", "title", Q(" Copyright ")},
        {"BitBtn1", "text", Q("닫기")},
        {"LCaution", "text",
         Q("- 수천 수만개의 파일을 비교해야 할 경우가 많아, 속도 문제 때문에 파일의 내용중 "
           "일부분만 추출해서\n"
           "  비교합니다. 그러므로, 아주 중요한 파일인 경우 반드시 삭제에 신중을 기하시기 "
           "바랍니다.\n"
           "- 비교할 파일이 많은 경우는 시간이 많이 걸릴 수 있습니다.\n"
           "- 이 프로그램 사용에 따른 어떤 문제도 제작자는 책임지지 않습니다.\n")},
        {"LCopyright", "text",
         Q("Pairsift 1.0  Copyright (c) 2026 The Pairsift developers.\n"
           "MIT 라이선스로 배포되는 자유 소프트웨어입니다.\n")},
    };
    // Streaming name.property into the failure message names the row that failed, since all rows
    // share one assertion.
    for (const auto& c : controls) {
        EXPECT_EQ(Child<QObject>(help, c.name)->property(c.property).toString(), c.value)
            << c.name << "." << c.property;
    }

    // With the endsWith check below, 12 newline characters mean exactly 12 lines, each ending in a
    // newline, so an added or dropped line fails.
    const QString l1 = Child<QLabel>(help, "L1")->text();
    EXPECT_EQ(l1.count('\n'), 12);
    EXPECT_TRUE(l1.endsWith('\n'));
    EXPECT_TRUE(
        l1.startsWith(Q("이 프로그램은 하드디스크에서 중복되는 파일을 찾아 중복분을 삭제할 수 "
                        "있도록 해 줍니다.\n또는 ")));
    // The doubled newline requires a blank line before the image line, and the trailing space
    // before each newline is part of the expected text.
    EXPECT_TRUE(l1.contains(Q("\n\n그림 파일은    jpg bmp png jpeg gif tif tiff wmf ai \n")));
    EXPECT_TRUE(l1.contains(Q("\n압축 파일은    zip rar alz cab tar z 가 대상이며, \n")));

    // 16 newlines here, with the ending below that has two of them, mean the last text line is
    // followed by one empty line.
    const QString action = Child<QLabel>(help, "LAction")->text();
    EXPECT_EQ(action.count('\n'), 16);
    EXPECT_TRUE(action.startsWith(Q("1. 원하는 파일의 종류를 선택합니다. \n2. ")));
    EXPECT_TRUE(
        action.endsWith(Q("    오른쪽 팝업 메뉴는 기준 폴더의 파일도 삭제할 수 있습니다.\n\n")));

    // The Trash switch, the proof before each batch deletion, and the rows it keeps.
    const QString deleting = Child<QLabel>(help, "LDelete")->text();
    // Each fragment is checked on its own and printed on failure, so a rewording anywhere else in
    // the label is free.
    for (const char* part :
         {"'휴지통으로 이동'", "링크를 거치지 않고 실제 폴더로", "바로 그 파일",
          "처음부터 끝까지 내용이 같을 때만 지웁니다", "경고 표시로 남깁니다", "바탕색",
          "'공유 복제로 바꾸기'", "고친 쪽만 바뀝니다", "'하드 링크로 바꾸기'",
          "한쪽을 고치면 다른 쪽도 바뀝니다", "소유자, 그룹, 권한이 같은 파일만", "되돌리기는"}) {
        EXPECT_TRUE(deleting.contains(Q(part))) << part;
    }

    // Stopping, undo, saving, drops, thumbnails, the unreadable list, the keys, the
    // folder of a file, sorting, several rows and the advanced settings.
    const QString more = Child<QLabel>(help, "LMore")->text();
    for (const char* part : {"'검사 중지'",
                             "이 버튼이나 Esc 키를",
                             "Ctrl+Z",
                             "'일괄 삭제 되돌리기'",
                             "'목록 저장...'",
                             "CSV 파일",
                             "폴더를 끌어다",
                             "두 폴더를 놓으면 둘째 폴더는 목적 폴더",
                             "작은 그림",
                             "'읽지 못한 폴더나 파일: N개'",
                             "Enter나 스페이스 키를 누르면",
                             "Enter: 폴더 칸에서는 검사를 시작하고",
                             "F1: 이 도움말을 엽니다.",
                             "Delete: 목록에서만 삭제",
                             "Shift+Delete: 파일 삭제",
                             "'폴더 열기'",
                             "'File Size'",
                             "Ctrl+클릭, Shift+클릭, Ctrl+A",
                             "'고급 설정'",
                             "제외할 패턴",
                             "내용 전체 비교",
                             "링크 따라가기"}) {
        EXPECT_TRUE(more.contains(Q(part))) << part;
    }
    // 25 newlines, and the key line for Shift+Delete must be the last one.
    EXPECT_EQ(more.count('\n'), 25);
    EXPECT_TRUE(more.endsWith(Q("Shift+Delete: 파일 삭제\n")));

    // Labels wrap words and keep their designed size where the screen has room;
    // on a narrower one they grow with their text (ScreenFitTest).
    for (QLabel* label :
         {Child<QLabel>(help, "L1"), Child<QLabel>(help, "LAction"), Child<QLabel>(help, "LDelete"),
          Child<QLabel>(help, "LCaution"), Child<QLabel>(help, "LCopyright")}) {
        // Word wrap is what lets a label grow taller with its text when the window is narrower
        // than designed.
        EXPECT_TRUE(label->wordWrap());
    }
    // The rectangle is in the parent's coordinates: x 16, y 21, 601 wide and 193 high.
    EXPECT_EQ(Child<QLabel>(help, "L1")->geometry(), QRect(16, 21, 601, 193));

    // click() emits clicked at once, so the result can be read right after; Accepted shows the
    // button accepts the dialog rather than rejecting it.
    Child<QPushButton>(help, "BitBtn1")->click();
    EXPECT_EQ(help.result(), QDialog::Accepted);
}

}  // namespace
}  // namespace pairsift
