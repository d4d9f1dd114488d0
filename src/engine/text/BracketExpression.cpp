#include "text/BracketExpression.h"

namespace pairsift {

BracketExpression::BracketExpression(const PatternReader& reader, std::size_t pos)
    : r_(reader), at_(pos + 1) {
    if (r_.Is(at_, '!') || r_.Is(at_, '^')) {
        set_.negated = true;
        at_ += 1;
    }
    bool first = true;
    while (!r_.AtEnd(at_)) {
        // A "]" first is a member.
        if (r_.Is(at_, ']') && !first) {
            outcome_ = Outcome::Closed;
            at_ += 1;
            return;
        }
        first = false;
        if (!ReadItem()) {
            outcome_ = Outcome::Broken;
            return;
        }
    }
}

bool BracketExpression::ReadItem() {
    const BracketTerm term = BracketTerm::Read(r_, at_);
    if (term.kind == BracketTerm::Broken) {
        return false;
    }
    at_ = term.end;
    if (term.IsClassLike()) {
        if (term.kind == BracketTerm::Class) {
            set_.classes.push_back(term.value);
        }
        return true;
    }
    // "a-z": a range, unless the "-" ends the expression.
    const auto after = r_.Peek(at_ + 1);
    if (!term.equivalence && r_.Is(at_, '-') && !after) {
        return false;  // a range cut off by the pattern's end, as shells have it
    }
    if (!term.equivalence && r_.Is(at_, '-') && after && after->value != ']') {
        BracketTerm high = BracketTerm::Read(r_, at_ + 1);
        if (high.kind == BracketTerm::Broken) {
            return false;
        }
        if (high.IsClassLike() || high.equivalence) {
            // Only a character or a [.c.] can end a range: the "[" is one.
            high = {BracketTerm::Member, '[', at_ + 2};
        }
        if (term.kind == BracketTerm::Member && high.kind == BracketTerm::Member) {
            set_.ranges.push_back({term.value, high.value});
        }
        at_ = high.end;
        return true;
    }
    if (term.kind == BracketTerm::Member) {
        set_.ranges.push_back({term.value, term.value});
    }
    return true;
}

}  // namespace pairsift
