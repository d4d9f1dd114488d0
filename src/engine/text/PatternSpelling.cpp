/*
 * Checks an exclude pattern in three passes: drops trailing slashes and an anchoring leading one,
 * rejects any empty, "." or ".." name between slashes, then counts the backslashes that end what
 * is left.
 */
#include "text/PatternSpelling.h"

#include <algorithm>

namespace pairsift {

PatternFault MisspeltPattern(std::string_view pattern) {
    std::size_t end = pattern.size();
    while (end > 0 && pattern[end - 1] == '/') {
        --end;  // a trailing "/" is dropped
    }
    std::size_t at = pattern.starts_with('/') ? 1 : 0;  // a leading "/" anchors
    if (end <= at) {
        return PatternFault::SlashesAlone;
    }
    while (at <= end) {
        const std::size_t slash = std::min(pattern.find('/', at), end);
        const std::string_view part = pattern.substr(at, slash - at);
        if (part.empty() || part == "." || part == "..") {
            return PatternFault::DotOrEmptyPart;
        }
        at = slash + 1;
    }
    std::size_t backslashes = 0;
    // Two backslashes at the end are one escaped backslash and pass; an odd run leaves the last
    // with nothing to escape.
    for (std::size_t i = end; i > 0 && pattern[i - 1] == '\\'; --i) {
        ++backslashes;
    }
    return backslashes % 2 == 1 ? PatternFault::LoneBackslash : PatternFault::None;
}

}  // namespace pairsift
