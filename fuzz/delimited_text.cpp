// The splitter of the user's words, against a plain model on texts without quotes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "core/KTStringList.h"

namespace {

bool IsSeparator(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 1 && u <= 32) || c == ' ';
}

// Without quotes the words are the longest runs of non-separator characters.
std::vector<std::string> PlainWords(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (IsSeparator(c)) {
            if (!word.empty()) {
                words.push_back(word);
                word.clear();
            }
        } else {
            word += c;
        }
    }
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pairsift::KTStringList list;
    list.AddDelimitedText(text);
    FUZZ_CHECK(list.Count() <= text.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        total += list.Text(i).size();
    }
    FUZZ_CHECK(total <= text.size());  // words only ever lose characters
    if (text.find('"') == std::string::npos) {
        const std::vector<std::string> expected = PlainWords(text);
        FUZZ_CHECK(list.Count() == expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            FUZZ_CHECK(list.Text(i) == expected[i]);
        }
    }
    // Words that hold no separator or quote survive being joined and split again.
    std::string joined;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        const std::string& w = list.Text(i);
        bool simple = !w.empty() && w.find('"') == std::string::npos;
        for (const char c : w) {
            simple = simple && !IsSeparator(c) && c != '\0';
        }
        if (simple) {
            plain.push_back(w);
            joined += w + " ";
        }
    }
    pairsift::KTStringList again;
    again.AddDelimitedText(joined);
    FUZZ_CHECK(again.Count() == plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        FUZZ_CHECK(again.Text(i) == plain[i]);
    }
    return 0;
}
