#pragma once

#include <cstddef>

#include "text/PatternReader.h"

namespace pairsift {

// One term of a bracket expression: "[:name:]", "[=c=]", "[.c.]", "\c" or a
// character (a "[" that opens none of the others is one).
struct BracketTerm {
    // Unknown: a class or collating symbol of a name none is known by, which
    // takes no character, as in shells. Broken: malformed so that the whole
    // pattern can match nothing.
    enum Kind { Member, Class, Unknown, Broken } kind = Member;
    char32_t value = 0;   // Member: the character; Class: the class's index
    std::size_t end = 0;  // just past the term
    // A [=c=], which cannot begin a range.
    bool equivalence = false;
    // A [.name.]: an unknown one still takes its part in a range, which then
    // takes nothing.
    bool symbol = false;

    // The term at pos inside a bracket expression.
    static BracketTerm Read(const PatternReader& r, std::size_t pos);

    // Whether the term takes no part in a range: a class, or a name that is not a
    // collating symbol's.
    bool IsClassLike() const { return kind == Class || (kind == Unknown && !symbol); }
};

}  // namespace pairsift
