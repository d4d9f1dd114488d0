#include "GlobPattern.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <optional>
#include <string>

#include "TextUtils.h"

namespace pairsift {
namespace {

constexpr std::array<std::string_view, 12> kClassNames = {
    "alnum", "alpha", "blank", "cntrl", "digit", "graph",
    "lower", "print", "punct", "space", "upper", "xdigit",
};

// The character classes of C.UTF-8 whatever locale the process runs in (plain C,
// so ASCII alone, where the system lacks it); built once.
struct ClassTable {
    locale_t locale = locale_t{};
    std::array<wctype_t, kClassNames.size()> types{};

    ClassTable() {
        locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (locale == locale_t{}) {
            locale = newlocale(LC_CTYPE_MASK, "C", locale_t{});
        }
        for (std::size_t i = 0; i < kClassNames.size() && locale != locale_t{}; ++i) {
            types[i] = wctype_l(std::string(kClassNames[i]).c_str(), locale);
        }
    }
};

const ClassTable& Classes() {
    static const ClassTable table;
    return table;
}

bool InClass(char32_t value, std::size_t index, bool chars) {
    const ClassTable& table = Classes();
    // A byte that is not ASCII is no character, so of no class.
    if (table.locale == locale_t{} || (!chars && value >= 0x80)) {
        return false;
    }
    return iswctype_l(static_cast<wint_t>(value), table.types[index], table.locale) != 0;
}

struct Unit {
    char32_t value = 0;
    std::size_t length = 1;
};

// The character or byte at text[pos].
Unit At(std::string_view text, std::size_t pos, bool chars) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (!chars || byte < 0x80) {
        return {byte, 1};
    }
    const Utf8Step step = NextUtf8(text, pos);
    return {step.code, step.length};
}

// Reads a pattern by units, byte offsets kept.
class Reader {
  public:
    Reader(std::string_view text, bool chars) : text_(text), chars_(chars) {}
    bool AtEnd(std::size_t pos) const { return pos >= text_.size(); }
    // The unit at pos, or nothing past the end.
    std::optional<Unit> Peek(std::size_t pos) const {
        if (AtEnd(pos)) {
            return std::nullopt;
        }
        return At(text_, pos, chars_);
    }
    bool Is(std::size_t pos, char32_t c) const {
        const auto unit = Peek(pos);
        return unit && unit->value == c;
    }

  private:
    std::string_view text_;
    bool chars_;
};

// What one term of a bracket expression turned out to be.
struct Term {
    // Unknown: a class of a name no locale defines, which takes no character, as
    // in shells. Broken: malformed so that the whole pattern can match nothing.
    enum Kind { Member, Class, Unknown, Broken } kind = Member;
    char32_t value = 0;   // Member: the character; Class: the class's index
    std::size_t end = 0;  // just past the term
    // A [=c=], which cannot begin a range.
    bool equivalence = false;
};

// The term at pos inside a bracket expression: "[:name:]", "[=c=]", "[.c.]", "\c"
// or a character (a "[" that opens none of the others is one).
Term ReadTerm(const Reader& r, std::size_t pos) {
    const Unit first = *r.Peek(pos);
    if (first.value == '\\') {
        const auto next = r.Peek(pos + 1);
        if (!next) {
            return {Term::Broken};
        }
        return {Term::Member, next->value, pos + 1 + next->length};
    }
    if (first.value == '[' && r.Is(pos + 1, ':')) {
        // A class name is lower-case letters; anything else makes the "[" a member.
        std::string name;
        std::size_t at = pos + 2;
        while (true) {
            const auto unit = r.Peek(at);
            if (!unit) {
                break;
            }
            if (unit->value == ':' && r.Is(at + 1, ']')) {
                for (std::size_t i = 0; i < kClassNames.size(); ++i) {
                    if (kClassNames[i] == name) {
                        return {Term::Class, static_cast<char32_t>(i), at + 2};
                    }
                }
                return {Term::Unknown, 0, at + 2};
            }
            if (unit->value < 'a' || unit->value > 'z') {
                break;
            }
            name.push_back(static_cast<char>(unit->value));
            at += 1;
        }
        return {Term::Member, '[', pos + 1};
    }
    if (first.value == '[' && r.Is(pos + 1, '=')) {
        // One character between "[=" and "=]", else the "[" is a member.
        const auto inner = r.Peek(pos + 2);
        if (inner) {
            const std::size_t after = pos + 2 + inner->length;
            if (r.Is(after, '=') && r.Is(after + 1, ']')) {
                Term term{Term::Member, inner->value, after + 2};
                term.equivalence = true;
                return term;
            }
        }
        return {Term::Member, '[', pos + 1};
    }
    if (first.value == '[' && r.Is(pos + 1, '.')) {
        // A collating symbol names one character; no other name is known.
        std::size_t at = pos + 2;
        std::size_t count = 0;
        char32_t value = 0;
        while (true) {
            const auto unit = r.Peek(at);
            if (!unit) {
                return {Term::Broken};
            }
            if (unit->value == '.' && r.Is(at + 1, ']')) {
                break;
            }
            value = unit->value;
            ++count;
            at += unit->length;
        }
        if (count != 1) {
            return {Term::Broken};
        }
        return {Term::Member, value, at + 2};
    }
    return {Term::Member, first.value, pos + first.length};
}

}  // namespace

GlobPattern::GlobPattern(std::string_view pattern, bool slashSeparates)
    : slashSeparates_(slashSeparates), utf8_(IsValidUtf8(pattern)) {
    programs_.push_back(Compile(pattern, false));
    if (utf8_) {
        programs_.push_back(Compile(pattern, true));
    }
}

GlobPattern::Program GlobPattern::Compile(std::string_view pattern, bool chars) {
    Program program;
    const Reader r(pattern, chars);
    std::size_t pos = 0;
    while (!r.AtEnd(pos)) {
        const Unit unit = *r.Peek(pos);
        if (unit.value == '*') {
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
            program.elements.push_back({Kind::Literal, next->value});
            pos += 1 + next->length;
            continue;
        }
        if (unit.value != '[') {
            program.elements.push_back({Kind::Literal, unit.value});
            pos += unit.length;
            continue;
        }
        // A bracket expression, up to the "]" that closes it; without one the
        // "[" is an ordinary character.
        Set set;
        std::size_t at = pos + 1;
        if (r.Is(at, '!') || r.Is(at, '^')) {
            set.negated = true;
            at += 1;
        }
        bool closed = false;
        bool first = true;
        while (!r.AtEnd(at)) {
            if (r.Is(at, ']') && !first) {
                closed = true;
                at += 1;
                break;
            }
            first = false;
            const Term term = ReadTerm(r, at);
            if (term.kind == Term::Broken) {
                program.never = true;
                return program;
            }
            if (term.kind == Term::Class || term.kind == Term::Unknown) {
                if (term.kind == Term::Class) {
                    set.classes.push_back(term.value);
                }
                at = term.end;
                continue;
            }
            at = term.end;
            // "a-z": a range, unless the "-" ends the expression.
            const auto after = r.Peek(at + 1);
            if (!term.equivalence && r.Is(at, '-') && !after) {
                program.never = true;  // a range cut off by the pattern's end, as shells have it
                return program;
            }
            if (!term.equivalence && r.Is(at, '-') && after && after->value != ']') {
                Term high = ReadTerm(r, at + 1);
                if (high.kind == Term::Broken) {
                    program.never = true;
                    return program;
                }
                if (high.kind == Term::Class || high.kind == Term::Unknown || high.equivalence) {
                    // Only a character or a [.c.] can end a range: the "[" is one.
                    high = {Term::Member, '[', at + 2};
                }
                set.ranges.push_back({term.value, high.value});
                at = high.end;
                continue;
            }
            set.ranges.push_back({term.value, term.value});
        }
        if (!closed) {
            program.elements.push_back({Kind::Literal, '['});
            pos += 1;
            continue;
        }
        program.elements.push_back({Kind::Set, static_cast<char32_t>(program.sets.size())});
        program.sets.push_back(std::move(set));
        pos = at;
    }
    return program;
}

bool GlobPattern::Matches(std::string_view name) const {
    const bool chars = utf8_ && IsValidUtf8(name);
    return Run(programs_[chars ? 1 : 0], name, chars);
}

bool GlobPattern::Run(const Program& program, std::string_view name, bool chars) const {
    if (program.never) {
        return false;
    }
    const auto accepts = [&](const Element& element, char32_t value) {
        const bool slash = slashSeparates_ && value == '/';
        switch (element.kind) {
            case Kind::Literal:
                return element.value == value;
            case Kind::Any:
                return !slash;
            case Kind::Set: {
                if (slash) {
                    return false;
                }
                const Set& set = program.sets[element.value];
                bool in = false;
                for (const Range& range : set.ranges) {
                    in = in || (range.low <= value && value <= range.high);
                }
                for (const std::size_t index : set.classes) {
                    in = in || InClass(value, index, chars);
                }
                return in != set.negated;
            }
            case Kind::Star:
                break;
        }
        return false;
    };
    // The last "*" takes one unit more each time the rest fails: earlier stars
    // never need to, so the work stays within pattern length times name length.
    const std::vector<Element>& elements = program.elements;
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t e = 0;
    std::size_t s = 0;
    std::size_t starE = kNone;
    std::size_t starS = 0;
    while (true) {
        if (e < elements.size()) {
            if (elements[e].kind == Kind::Star) {
                starE = ++e;
                starS = s;
                continue;
            }
            if (s < name.size()) {
                const Unit unit = At(name, s, chars);
                if (accepts(elements[e], unit.value)) {
                    ++e;
                    s += unit.length;
                    continue;
                }
            }
        } else if (s == name.size()) {
            return true;
        }
        if (starE == kNone || starS == name.size()) {
            return false;
        }
        const Unit taken = At(name, starS, chars);
        // A "*" that cannot cross a "/" fails for good there: each "/" of the
        // name must meet the pattern's own, in order.
        if (slashSeparates_ && taken.value == '/') {
            return false;
        }
        starS += taken.length;
        // Where an ASCII literal follows the star, only the places that hold it
        // can go on (an ASCII byte is never inside a UTF-8 character).
        if (starE < elements.size() && elements[starE].kind == Kind::Literal &&
            elements[starE].value < 0x80) {
            const std::size_t next = name.find(static_cast<char>(elements[starE].value), starS);
            if (next == std::string_view::npos ||
                (slashSeparates_ &&
                 name.substr(starS, next - starS).find('/') != std::string_view::npos)) {
                return false;
            }
            starS = next;
        }
        s = starS;
        e = starE;
    }
}

}  // namespace pairsift
