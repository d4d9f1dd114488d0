/*
 * Splits exclusion patterns into name patterns, matched against an entry's own name, and path
 * patterns, matched against its path relative to the named folder. An entry is excluded once any
 * pattern of either kind matches.
 */
#include "ExcludeRules.h"

#include <fnmatch.h>

namespace pairsift {

ExcludeRules::ExcludeRules(const std::vector<std::string>& patterns) {
    for (std::string pattern : patterns) {
        // Trailing slashes go, but a lone "/" stays, so it still lands among path patterns.
        while (pattern.size() > 1 && pattern.ends_with('/')) {
            pattern.pop_back();
        }
        if (pattern.empty()) {
            continue;
        }
        // A leading "/" anchors at the named folder, where relative paths start.
        if (pattern.find('/') != std::string::npos) {
            byPath_.push_back(pattern.starts_with('/') ? pattern.substr(1) : pattern);
        } else {
            byName_.push_back(std::move(pattern));
        }
    }
}

bool ExcludeRules::Excludes(const std::string& name, const std::string& relativePath) const {
    for (const std::string& pattern : byName_) {
        if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0) {
            return true;
        }
    }
    for (const std::string& pattern : byPath_) {
        // FNM_PATHNAME keeps "*", "?" and brackets from matching "/", so each slash of the pattern
        // meets one in the path.
        if (fnmatch(pattern.c_str(), relativePath.c_str(), FNM_PATHNAME) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace pairsift
