/*
 * Splits the user's exclude patterns into those matched against an entry's name alone and those
 * holding a "/", matched against its path below the named folder. Excludes tries the name patterns
 * first, then the path ones, and any match leaves the entry out.
 */
#include "listing/ExcludeRules.h"

namespace pairsift {

ExcludeRules::ExcludeRules(const std::vector<std::string>& patterns) {
    for (std::string pattern : patterns) {
        // Trailing slashes are dropped, so "build/" becomes "build" and matches by name.
        while (pattern.size() > 1 && pattern.ends_with('/')) {
            pattern.pop_back();
        }
        if (pattern.empty()) {
            continue;
        }
        // A leading "/" anchors at the named folder, where relative paths start.
        if (pattern.find('/') != std::string::npos) {
            byPath_.emplace_back(std::string_view(pattern).substr(pattern.starts_with('/') ? 1 : 0),
                                 true);
        } else {
            byName_.emplace_back(pattern, false);
        }
    }
}

bool ExcludeRules::Excludes(const std::string& name, const std::string& relativePath) const {
    for (const GlobPattern& pattern : byName_) {
        if (pattern.Matches(name)) {
            return true;
        }
    }
    for (const GlobPattern& pattern : byPath_) {
        if (pattern.Matches(relativePath)) {
            return true;
        }
    }
    return false;
}

}  // namespace pairsift
