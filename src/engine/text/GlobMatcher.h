#pragma once

#include <string_view>

#include "text/GlobProgram.h"

namespace pairsift {

// Runs a compiled pattern over a name read the same way, by characters or by
// bytes. The last "*" takes one unit more each time the rest fails: earlier stars
// never need to, so the work stays within pattern length times name length.
class GlobMatcher {
  public:
    // slashSeparates: no "*", "?" or set matches a "/".
    GlobMatcher(const GlobProgram& program, bool chars, bool slashSeparates)
        : program_(program), chars_(chars), slashSeparates_(slashSeparates) {}

    bool Matches(std::string_view name) const;

  private:
    const GlobProgram& program_;
    bool chars_;
    bool slashSeparates_;
};

}  // namespace pairsift
