// A shell pattern, as fnmatch(3) reads it: "*", "?", bracket expressions with
// ranges, "!" or "^" to negate, "]" first taken as a member, [:class:] (with the
// shell's [:ascii:] and [:word:]), [=c=] and [.c.] (or a portable character's
// name, [.space.]), and "\" to take the next character as it is. Where the
// pattern and the name are both UTF-8 it matches characters, as a shell in a
// UTF-8 locale does, so "?" is one Hangul syllable and ranges run over code
// points; where either is not, it matches byte by byte. The process's locale
// plays no part.
#pragma once

#include <string_view>
#include <vector>

#include "text/GlobProgram.h"

namespace pairsift {

class GlobPattern {
  public:
    // slashSeparates: "*", "?" and bracket expressions never match a "/", which
    // only a "/" of the pattern matches (fnmatch's FNM_PATHNAME); and each name
    // of the path is matched by characters or by bytes on its own, as a shell's
    // globbing does, so a folder's UTF-8 name is matched by characters even where
    // a name below it is not UTF-8.
    GlobPattern(std::string_view pattern, bool slashSeparates);

    bool Matches(std::string_view name) const;

  private:
    bool slashSeparates_;
    bool utf8_;
    // [0] by bytes, [1] by characters (used only when the pattern is UTF-8).
    std::vector<GlobProgram> programs_;
    // With slashSeparates, the pattern between its "/", for a path or pattern
    // that is not UTF-8 as a whole; empty where the pattern holds no "/".
    std::vector<GlobPattern> parts_;
};

}  // namespace pairsift
