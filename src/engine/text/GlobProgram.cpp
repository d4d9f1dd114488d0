/*
 * Turns a pattern into a flat list of literal, any-one, star and set elements, reading by
 * characters or bytes and handing each "[" to BracketExpression. Sets are stored apart and named
 * by index from their element. It also records the byte span of each slash outside brackets, which
 * GlobPattern cuts the pattern at, and stops with never set at the first malformed piece.
 */
#include "text/GlobProgram.h"

#include <utility>

#include "text/BracketExpression.h"
#include "text/PatternReader.h"

namespace pairsift {

GlobProgram GlobProgram::Compile(std::string_view pattern, bool chars) {
    GlobProgram program;
    const PatternReader r(pattern, chars);
    std::size_t pos = 0;
    while (!r.AtEnd(pos)) {
        const PatternUnit unit = *r.Peek(pos);
        if (unit.value == '*') {
            // Consecutive stars become one, so "a**b" compiles as "a*b".
            if (program.elements.empty() || program.elements.back().kind != Kind::Star) {
                program.elements.push_back({Kind::Star});
            }
            pos += 1;
            continue;
        }
        if (unit.value == '?') {
            program.elements.push_back({Kind::Any});
            pos += 1;
            continue;
        }
        if (unit.value == '\\') {
            const auto next = r.Peek(pos + 1);
            if (!next) {
                program.never = true;  // a lone trailing "\" escapes nothing
                return program;
            }
            // An escaped slash still separates names, and its span covers both bytes of "\/".
            if (next->value == '/') {
                program.slashes.push_back({pos, pos + 2});
            }
            program.elements.push_back({Kind::Literal, next->value});
            pos += 1 + next->length;
            continue;
        }
        if (unit.value != '[') {
            if (unit.value == '/') {
                program.slashes.push_back({pos, pos + 1});
            }
            program.elements.push_back({Kind::Literal, unit.value});
            pos += unit.length;
            continue;
        }
        BracketExpression bracket(r, pos);
        if (bracket.Result() == BracketExpression::Outcome::Broken) {
            program.never = true;
            return program;
        }
        // An unclosed "[" is a literal bracket and reading resumes just after it, so "[ab" matches
        // the text "[ab".
        if (bracket.Result() == BracketExpression::Outcome::Unclosed) {
            program.elements.push_back({Kind::Literal, '['});
            pos += 1;
            continue;
        }
        // The index is taken before the push, so it names the set added next.
        program.elements.push_back({Kind::Set, static_cast<char32_t>(program.sets.size())});
        program.sets.push_back(bracket.TakeSet());
        pos = bracket.End();
    }
    return program;
}

}  // namespace pairsift
