#include "report/PairJson.h"

#include <gtest/gtest.h>

#include <string>

namespace pairsift {
namespace {

TEST(PairJson, StringsKeepEveryByte) {
    const struct {
        std::string bytes;
        std::string json;
    } cases[] = {
        {"", R"("")"},
        {"/p/plain.jpg", R"("/p/plain.jpg")"},
        {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
        {"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        {std::string("\0\x01\x1f\x1b[2J\x7f", 8), R"("\u0000\u0001\u001f\u001b[2J\u007f")"},
        // Valid UTF-8 of every length stays as it is, the ends of the ranges too.
        {"\xc2\x80 \xdf\xbf \xed\x95\x9c \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf",
         "\"\xc2\x80 \xdf\xbf \xed\x95\x9c \xef\xbf\xbf \xf0\x90\x80\x80 \xf4\x8f\xbf\xbf\""},
        // Bytes no decoder takes are written one by one as \udcXX.
        {"\xff\xfe\x80", R"("\udcff\udcfe\udc80")"},
        {"\xc0\xaf", R"("\udcc0\udcaf")"},                      // overlong "/"
        {"\xe0\x80\xaf", R"("\udce0\udc80\udcaf")"},            // overlong, 3 bytes
        {"\xf0\x8f\xbf\xbf", R"("\udcf0\udc8f\udcbf\udcbf")"},  // overlong, 4 bytes
        {"\xed\xa0\x80", R"("\udced\udca0\udc80")"},            // a surrogate, encoded
        {"\xed\xb2\x80", R"("\udced\udcb2\udc80")"},            // U+DC80: must not decode to 0x80
        {"\xf4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},  // past U+10FFFF
        {"\xf5\x80\x80\x80", R"("\udcf5\udc80\udc80\udc80")"},
        {"a\xe2\x82"
         "b",
         R"("a\udce2\udc82b")"},                          // cut short, then ASCII
        {"\xe2\x82", R"("\udce2\udc82")"},                // cut short at the end
        {"\xe2\x82\xac\xac", "\"\xe2\x82\xac\\udcac\""},  // one continuation too many
    };
    for (const auto& c : cases) {
        std::string out;
        PairJson::AppendString(out, c.bytes);
        EXPECT_EQ(out, c.json) << c.json;
    }
}

TEST(PairJson, Row) {
    std::string out = "x";
    PairJson::AppendRow(out, PairJson::Row{7, 18446744073709551615ULL, "/b/a\"", "/t/\xff", {}});
    EXPECT_EQ(out,
              "x{\"number\":7,\"size\":18446744073709551615,\"base\":\"/b/a\\\"\","
              "\"target\":\"/t/\\udcff\"}\n");
}

}  // namespace
}  // namespace pairsift
