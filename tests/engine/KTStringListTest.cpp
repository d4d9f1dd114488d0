/*
 * Tests that KTStringList throws out_of_range for an index past the end and leaves the list
 * unchanged, and how AddDelimitedText splits text into words, checked through Words against a
 * table.
 */
#include "core/KTStringList.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace pairsift {
namespace {

// Splits on ' ' with '"' as the quote and reads back every entry in order.
std::vector<std::string> Words(const std::string& text) {
    KTStringList list;
    list.AddDelimitedText(text, ' ', '"');
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        out.push_back(list.Text(i));
    }
    return out;
}

TEST(KTStringList, IndexOutsideTheListThrowsAndTouchesNothing) {
    KTStringList list;
    list.Add("only");
    EXPECT_THROW((void)list.Text(1), std::out_of_range);
    EXPECT_THROW((void)list.Text(5), std::out_of_range);
    ASSERT_EQ(list.Count(), 1U);
    EXPECT_EQ(list.Text(0), "only");
}

// In the table, tabs, newlines and control bytes split words like spaces, and a quote opens a
// quoted word only at a word's start.
TEST(KTStringList, DelimitedTextRule) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"EXE  Msi", {"EXE", "Msi"}},
        {"a\tb\n\x01"
         "c",
         {"a", "b", "c"}},
        {"\"tar gz\"", {"tar gz"}},
        {"\"\"", {""}},
        {"a\"b", {"a\"b"}},
        {"\"a\"\"b\"", {"a\"b"}},
        {"\"ab\"cd", {"ab", "cd"}},
        {"\"ab\" \"\" cd", {"ab", "", "cd"}},
        {"\"unclosed word", {"unclosed word"}},
        {"", {}},
        {"   ", {}},
        {"\xed\x95\x9c \xea\xb8\x80", {"\xed\x95\x9c", "\xea\xb8\x80"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Words(c.text), c.words) << "text: " << c.text;
    }
}

}  // namespace
}  // namespace pairsift
