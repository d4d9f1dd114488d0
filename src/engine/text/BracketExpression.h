#pragma once

#include <cstddef>
#include <utility>

#include "text/BracketTerm.h"
#include "text/GlobProgram.h"
#include "text/PatternReader.h"

namespace pairsift {

// Compiles the bracket expression whose "[" is at pos: its members, ranges and
// classes, up to the "]" that closes it.
class BracketExpression {
  public:
    enum class Outcome {
        Closed,
        Unclosed,  // no "]" closes it: the "[" is an ordinary character
        Broken,    // malformed so that the whole pattern can match nothing
    };

    BracketExpression(const PatternReader& reader, std::size_t pos);

    Outcome Result() const { return outcome_; }
    // Once closed: the set, and where the expression ends.
    GlobProgram::Set TakeSet() { return std::move(set_); }
    std::size_t End() const { return at_; }

  private:
    // Reads the term at at_ and, where a "-" follows it, the range it begins.
    // False where the pattern turns out broken.
    bool ReadItem();

    const PatternReader& r_;
    GlobProgram::Set set_;
    std::size_t at_;
    Outcome outcome_ = Outcome::Unclosed;
};

}  // namespace pairsift
