#include "report/PairText.h"

#include <gtest/gtest.h>

#include <string>

namespace pairsift {
namespace {

TEST(PairText, PathEscaping) {
    const struct {
        std::string path;
        std::string line;
    } cases[] = {
        {"plain", "plain"},
        {"a\\b", "a\\\\b"},
        {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x1b]0;title\x07\x1b[2J", "\\x1b]0;title\\x07\\x1b[2J"},
        {"\x01\x1f\x7f\x20~", "\\x01\\x1f\\x7f ~"},
        {"\xed\x95\x9c\xff", "\xed\x95\x9c\xff"},
        // C1 controls, as characters and as bytes that are not UTF-8 (CSI, NEL,
        // OSC): each byte written as \xHH, so the bytes come back.
        {"\xc2\x9bK\xc2\x85\xc2\x80\xc2\x9f", "\\xc2\\x9bK\\xc2\\x85\\xc2\\x80\\xc2\\x9f"},
        {"\x9bK\x80\x9d\x9f", "\\x9bK\\x80\\x9d\\x9f"},
        {"\xe2\x9bK", "\xe2\\x9bK"},                               // a lead byte does not hide one
        {"\xc2\xa0\xc2\xa9\xa0\xff", "\xc2\xa0\xc2\xa9\xa0\xff"},  // past the C1 range
        // Bidi embeddings, overrides and isolates, which would reorder the line.
        {"\xe2\x80\xaegpj.exe", "\\xe2\\x80\\xaegpj.exe"},
        {"\xe2\x80\xaa\xe2\x80\xac", "\\xe2\\x80\\xaa\\xe2\\x80\\xac"},
        {"\xe2\x81\xa6\xe2\x81\xa9", "\\xe2\\x81\\xa6\\xe2\\x81\\xa9"},
        {"\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa",
         "\xe2\x80\xa9\xe2\x80\xaf\xe2\x81\xa5\xe2\x81\xaa"},  // their neighbours
        {"\xe2\x80\xae", "\\xe2\\x80\\xae"},
        {"\xe2\x80", "\xe2\\x80"},  // cut short: 0x80 alone is a C1 byte
    };
    for (const auto& c : cases) {
        std::string out;
        AppendEscapedPath(out, c.path);
        EXPECT_EQ(out, c.line) << c.path;
    }
}

TEST(PairText, Row) {
    std::string out = "x";
    PairText().AppendPair(out, {7, 18446744073709551615ULL, "/b/a\tb", "/t/\xff\x9b", {}});
    EXPECT_EQ(out, "x7\t18446744073709551615\t/b/a\\tb\t/t/\xff\\x9b\n");
}

}  // namespace
}  // namespace pairsift
