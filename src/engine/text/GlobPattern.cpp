/*
 * Compiles a shell pattern once by bytes and, when it is valid UTF-8, once more by characters,
 * then picks for each name which program to run. With slashSeparates, a pattern or name that is
 * not wholly UTF-8 is split at the pattern's own slashes, and each piece, a GlobPattern of its
 * own, matches one name of the path, choosing characters or bytes for itself.
 */
#include "text/GlobPattern.h"

#include "text/GlobMatcher.h"
#include "text/TextUtils.h"

namespace pairsift {

GlobPattern::GlobPattern(std::string_view pattern, bool slashSeparates)
    : slashSeparates_(slashSeparates), utf8_(IsValidUtf8(pattern)) {
    programs_.push_back(GlobProgram::Compile(pattern, false));
    if (utf8_) {
        programs_.push_back(GlobProgram::Compile(pattern, true));
    }
    const GlobProgram& bytes = programs_[0];
    if (slashSeparates_ && !bytes.slashes.empty() && !bytes.never) {
        std::size_t begin = 0;
        for (const GlobProgram::Span& slash : bytes.slashes) {
            parts_.emplace_back(pattern.substr(begin, slash.begin - begin), true);
            begin = slash.end;
        }
        parts_.emplace_back(pattern.substr(begin), true);
    }
}

bool GlobPattern::Matches(std::string_view name) const {
    const bool chars = utf8_ && IsValidUtf8(name);
    if (chars || parts_.empty()) {
        return GlobMatcher(programs_[chars ? 1 : 0], chars, slashSeparates_).Matches(name);
    }
    // Name by name: each part of the pattern takes one name of the path.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const bool last = i + 1 == parts_.size();
        const std::size_t slash = name.find('/', begin);
        // The counts of names must agree: parts "a" and "b" against "x/y/z" find a slash at the
        // last part, so the match fails.
        if (last != (slash == std::string_view::npos)) {
            return false;
        }
        const std::size_t end = last ? name.size() : slash;
        if (!parts_[i].Matches(name.substr(begin, end - begin))) {
            return false;
        }
        begin = end + 1;
    }
    return true;
}

}  // namespace pairsift
