#include "TextUtils.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pairsift {
namespace {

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
