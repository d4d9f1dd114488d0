#include "text/TextUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace pairsift {
namespace {

// Every boundary of well-formed UTF-8, and the ways bytes fail to be it.
TEST(TextUtils, NextUtf8TakesWholeCharactersOrOneStrayByte) {
    const struct {
        std::string text;
        char32_t code;  // of the first step
        std::size_t length;
        bool valid;
    } cases[] = {
        {"a", 'a', 1, true},
        {std::string(1, '\0'), 0, 1, true},
        {"\x7f", 0x7F, 1, true},
        {"\xc2\x80", 0x80, 2, true},
        {"\xdf\xbf", 0x7FF, 2, true},
        {"\xe0\xa0\x80", 0x800, 3, true},
        {"\xea\xb0\x80", 0xAC00, 3, true},  // 가
        {"\xed\x9f\xbf", 0xD7FF, 3, true},
        {"\xee\x80\x80", 0xE000, 3, true},
        {"\xef\xbf\xbf", 0xFFFF, 3, true},
        {"\xf0\x90\x80\x80", 0x10000, 4, true},
        {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4, true},
        {"\x80", 0x80, 1, false},  // a continuation alone
        {"\xbf\x80", 0xBF, 1, false},
        {"\xc0\x80", 0xC0, 1, false},          // overlong NUL
        {"\xc1\xbf", 0xC1, 1, false},          // overlong DEL
        {"\xe0\x9f\xbf", 0xE0, 1, false},      // overlong
        {"\xf0\x8f\xbf\xbf", 0xF0, 1, false},  // overlong
        {"\xed\xa0\x80", 0xED, 1, false},      // a surrogate
        {"\xed\xbf\xbf", 0xED, 1, false},
        {"\xf4\x90\x80\x80", 0xF4, 1, false},  // past U+10FFFF
        {"\xf5\x80\x80\x80", 0xF5, 1, false},
        {"\xf8\x88\x80\x80\x80", 0xF8, 1, false},
        {"\xff", 0xFF, 1, false},
        {"\xea\xb0", 0xEA, 1, false},  // cut short
        {"\xea\xb0"
         "a",
         0xEA, 1, false},  // broken off
        {"\xea"
         "\xc2\x80",
         0xEA, 1, false},
    };
    for (const auto& c : cases) {
        const Utf8Step step = NextUtf8(c.text, 0);
        EXPECT_EQ(step.code, c.code) << c.text;
        EXPECT_EQ(step.length, c.length) << c.text;
        EXPECT_EQ(step.valid, c.valid) << c.text;
        // The same bytes further in a text step the same way.
        const Utf8Step later = NextUtf8("x" + c.text, 1);
        EXPECT_EQ(later.code, c.code) << c.text;
        EXPECT_EQ(later.length, c.length) << c.text;
        EXPECT_EQ(IsValidUtf8("x" + c.text.substr(0, c.length)), c.valid) << c.text;
    }
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("사진가.jpg"));
    EXPECT_FALSE(IsValidUtf8("\xbb\xe7\xc1\xf8.jpg"));  // EUC-KR
    EXPECT_FALSE(IsValidUtf8("사진\xea\xb0"));
}

// A name cut to fit never ends in part of a character.
TEST(TextUtils, Utf8CutNeverSplitsACharacter) {
    const struct {
        std::string_view text;
        std::size_t limit;
        std::size_t cut;
    } cases[] = {
        {"abc", 10, 3},
        {"abc", 2, 2},
        {"\xea\xb0\x80\xeb\x82\x98", 5, 3},  // 가나: the second one whole or not at all
        {"\xea\xb0\x80\xeb\x82\x98", 6, 6},
        {"a\xf0\x9f\x98\x80", 4, 1},  // a four-byte emoji
        {"\xff\xfe\xfd", 2, 2},       // not UTF-8: cut where the limit falls
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8Cut(c.text, c.limit), c.cut) << c.text << " at " << c.limit;
    }
}

TEST(TextUtils, TrimDropsControlAndBlankAtBothEndsOnly) {
    EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(Trim(std::string("\x01\x1f x \x20", 6)), "x");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(Trim("\xed\x95\x9c "), "\xed\x95\x9c");  // bytes over 127 are text
}

TEST(TextUtils, ExtensionIsTakenFromTheLastComponent) {
    const struct {
        const char* path;
        const char* ext;
    } cases[] = {
        {"/a/b.tar.gz", ".gz"},    {"/a/README", ""}, {"/a.b/c", ""}, {"/a/b.", "."},
        {"/a/.hidden", ".hidden"}, {"x.JPG", ".JPG"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtensionOf(c.path), c.ext) << c.path;
    }
}

TEST(TextUtils, LowerCaseHandlesUtf8AndKeepsInvalidBytes) {
    EXPECT_EQ(LowerCase("IMG_1.JPG"), "img_1.jpg");
    EXPECT_EQ(LowerCase("\xc3\x84\xc3\x96"), "\xc3\xa4\xc3\xb6");                  // ÄÖ -> äö
    EXPECT_EQ(LowerCase("\xd0\x90"), "\xd0\xb0");                                  // Cyrillic A
    EXPECT_EQ(LowerCase("\xea\xb7\xb8\xeb\xa6\xbc"), "\xea\xb7\xb8\xeb\xa6\xbc");  // Hangul
    EXPECT_EQ(LowerCase("\xff\xfe"
                        "AB\xc3"),
              "\xff\xfe"
              "ab\xc3");
}

TEST(TextUtils, NormalizedFolderEndsInOneSlash) {
    EXPECT_EQ(NormalizedFolder("/photos"), "/photos/");
    EXPECT_EQ(NormalizedFolder("/photos/"), "/photos/");
    EXPECT_EQ(NormalizedFolder("/photos "), "/photos /");  // a name may end in a blank
    EXPECT_EQ(NormalizedFolder("/"), "/");
}

TEST(TextUtils, GroupedNumberFormat) {
    const struct {
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {4096, "4,096"},
        {1234567, "1,234,567"},
        {4294967295ULL, "4,294,967,295"},
        {4294967396ULL, "4,294,967,396"},
        {UINT64_MAX, "18,446,744,073,709,551,615"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGrouped(c.value), c.text);
    }
    EXPECT_EQ(FormatGrouped(1234567, ""), "1234567");
    EXPECT_EQ(FormatGrouped(1234567, "."), "1.234.567");
}

}  // namespace
}  // namespace pairsift
