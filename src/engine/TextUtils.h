// Text helpers shared by the engine, the command line and the window.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsift {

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
