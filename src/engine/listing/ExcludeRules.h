// The entries a check leaves out by name: shell globs matched against an entry's
// name, or, for a pattern holding a "/", against its path below the named folder.
// A folder that matches is not entered; a file that matches is not listed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/GlobPattern.h"

namespace pairsift {

class ExcludeRules {
  public:
    ExcludeRules() = default;
    // Shell patterns (see GlobPattern), matched by character in UTF-8 names, "*"
    // never crossing a "/"; a trailing "/" is dropped, so "cache/" leaves out every
    // entry named cache.
    explicit ExcludeRules(const std::vector<std::string>& patterns);

    bool Empty() const { return byName_.empty() && byPath_.empty(); }
    // Whether some pattern holds a "/", so the caller must know relative paths.
    bool NeedPath() const { return !byPath_.empty(); }
    // relativePath: the entry's path below the named folder ("a/b/name"); only
    // read when NeedPath().
    bool Excludes(const std::string& name, const std::string& relativePath) const;

  private:
    std::vector<GlobPattern> byName_;
    std::vector<GlobPattern> byPath_;
};

}  // namespace pairsift
