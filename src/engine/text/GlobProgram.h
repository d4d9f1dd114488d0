#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace pairsift {

// A shell pattern compiled for matching, read by characters or by bytes.
struct GlobProgram {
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

    static GlobProgram Compile(std::string_view pattern, bool chars);

    std::vector<Element> elements;  // consecutive stars made one
    std::vector<Set> sets;
    // A malformed part ("[.a" left open, a lone trailing "\", a range cut off by
    // the end) that no name can match.
    bool never = false;
    // The pattern's own "/" outside brackets: where each begins and ends ("\/"
    // takes two bytes).
    std::vector<Span> slashes;
};

}  // namespace pairsift
