// Exclude patterns that could never match a path below the named folders, which
// holds no ".", ".." or empty part: told apart before a check starts, so a
// misspelt rule is never silently a rule that leaves nothing out.
#pragma once

#include <string_view>

namespace pairsift {

enum class PatternFault {
    None,
    SlashesAlone,    // "/", "//": matches nothing
    DotOrEmptyPart,  // "./cache", "a//b", "a/../b"
    LoneBackslash,   // ends in an escape with nothing to escape
};

PatternFault MisspeltPattern(std::string_view pattern);

}  // namespace pairsift
