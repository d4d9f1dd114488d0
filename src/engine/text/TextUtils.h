// Text helpers shared by the engine, the command line and the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pairsift {

// One step through text that should be UTF-8.
struct Utf8Step {
    // The code point, or the byte's value when the bytes there are not UTF-8.
    char32_t code = 0;
    // The bytes the step takes: a whole character, or one byte that is not.
    std::size_t length = 1;
    bool valid = true;
};

// The character that begins at text[pos] (pos < text.size()), when the bytes there
// are a well-formed, shortest-form sequence of a code point up to U+10FFFF that is
// no surrogate; else the single byte at pos, not valid. One rule for what counts as
// UTF-8, so the matching, the escapings and the case folding never disagree.
Utf8Step NextUtf8(std::string_view text, std::size_t pos);

// Whether every byte of text is part of a valid UTF-8 character.
bool IsValidUtf8(std::string_view text);

// How many bytes of text, at most limit, end on a whole UTF-8 character: where a
// name is cut to fit, no character is split. Text that is not UTF-8 is cut where
// the limit falls.
std::size_t Utf8Cut(std::string_view text, std::size_t limit);

// Drops the characters of code 32 or less at both ends.
std::string Trim(std::string_view text);

// From the last "." after the last "/" to the end, dot included; empty when the
// last path component has no dot.
std::string_view ExtensionOf(std::string_view path);

// Lower-cases UTF-8 text letter by letter; bytes that are not valid UTF-8 are
// kept as they are, so any file name survives.
std::string LowerCase(std::string_view text);

// Appends "/" unless the folder already ends in one. Blanks are kept: a folder
// name may end in one.
std::string NormalizedFolder(std::string_view folder);

// "#,###,###,##0": digits grouped by threes with the given separator, at least
// one digit; no separator means no grouping.
std::string FormatGrouped(std::uint64_t value, std::string_view separator = ",");

}  // namespace pairsift
