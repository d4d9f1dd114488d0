/*
 * Keeps an ordered vector of strings and fills it from delimited text. AddDelimitedText scans the
 * text once: it skips a run of separators, then reads either a quoted word, turning doubled quotes
 * into one, or a bare word up to the next separator. Text checks the index through
 * ThrowIndexError.
 */
#include "core/KTStringList.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace pairsift {

void KTStringList::ThrowIndexError(std::size_t index) const {
    throw std::out_of_range("KTStringList index " + std::to_string(index) + " out of bounds (" +
                            std::to_string(entries_.size()) + ")");
}

void KTStringList::AddDelimitedText(std::string_view text, char delimiter, char quote) {
    const auto isSeparator = [delimiter](char c) {
        const auto u = static_cast<unsigned char>(c);
        // The unsigned cast keeps bytes 128 and up out of the 1..32 range, so multibyte UTF-8
        // never separates words. Byte 0 is no separator either.
        return (u >= 1 && u <= 32) || c == delimiter;
    };
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end) {
        while (pos < end && isSeparator(text[pos])) {
            ++pos;
        }
        if (pos >= end) {
            break;
        }
        std::string word;
        if (text[pos] == quote) {
            ++pos;
            while (pos < end) {
                if (text[pos] == quote) {
                    // Example: inside quotes, a""b yields a"b.
                    if (pos + 1 < end && text[pos + 1] == quote) {
                        word += quote;
                        pos += 2;
                        continue;
                    }
                    ++pos;  // the closing quote; what follows starts the next word
                    break;
                }
                word += text[pos++];
            }
            // An unclosed quote takes the rest of the text, all of it.
        } else {
            const std::size_t start = pos;
            while (pos < end && !isSeparator(text[pos])) {
                ++pos;
            }
            word.assign(text.substr(start, pos - start));
        }
        // An empty quoted word ("") is still pushed, as an empty entry.
        entries_.push_back(std::move(word));
    }
}

}  // namespace pairsift
