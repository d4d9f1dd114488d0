// A shell pattern, as fnmatch(3) reads it: "*", "?", bracket expressions with
// ranges, "!" or "^" to negate, "]" first taken as a member, [:class:] (with the
// shell's [:ascii:] and [:word:]), [=c=] and [.c.] (or a portable character's
// name, [.space.]), and "\" to take the next character as it is. Where the
// pattern and the name are both UTF-8 it matches characters, as a shell in a
// UTF-8 locale does, so "?" is one Hangul syllable and ranges run over code
// points; where either is not, it matches byte by byte. The process's locale
// plays no part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
    enum class Kind { Literal, Any, Star, Set };
    struct Element {
        Kind kind = Kind::Literal;
        // The character or byte of a literal; the index of a set.
        char32_t value = 0;
    };
    struct Range {
        char32_t low = 0;
        char32_t high = 0;
    };
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // A bracket expression.
    struct Set {
        bool negated = false;
        std::vector<Range> ranges;  // single members as ranges of one
        std::vector<std::size_t> classes;
    };
    // The pattern read by characters or by bytes.
    struct Program {
        std::vector<Element> elements;
        std::vector<Set> sets;
        // A malformed part ("[.a" left open, a lone trailing "\", a range cut off by
        // the end) that no name can match.
        bool never = false;
        // The pattern's own "/" outside brackets: where each begins and ends ("\/"
        // takes two bytes).
        std::vector<Span> slashes;
    };

    static Program Compile(std::string_view pattern, bool chars);
    bool Run(const Program& program, std::string_view name, bool chars) const;

    bool slashSeparates_;
    bool utf8_;
    // [0] by bytes, [1] by characters (used only when the pattern is UTF-8).
    std::vector<Program> programs_;
    // With slashSeparates, the pattern between its "/", for a path or pattern
    // that is not UTF-8 as a whole; empty where the pattern holds no "/".
    std::vector<GlobPattern> parts_;
};

}  // namespace pairsift
