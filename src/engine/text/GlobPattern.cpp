#include "text/GlobPattern.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <optional>
#include <string>

#include "text/TextUtils.h"

namespace pairsift {
namespace {

// The C library's classes, then the shell's own two.
constexpr std::array<std::string_view, 14> kClassNames = {
    "alnum", "alpha", "blank", "cntrl", "digit",  "graph", "lower",
    "print", "punct", "space", "upper", "xdigit", "ascii", "word",
};
constexpr std::size_t kLibraryClasses = 12;
constexpr std::size_t kAscii = 12;
constexpr std::size_t kWord = 13;

// The character classes of C.UTF-8 whatever locale the process runs in (plain C,
// so ASCII alone, where the system lacks it); built once.
struct ClassTable {
    locale_t locale = locale_t{};
    std::array<wctype_t, kLibraryClasses> types{};

    ClassTable() {
        locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
        if (locale == locale_t{}) {
            locale = newlocale(LC_CTYPE_MASK, "C", locale_t{});
        }
        for (std::size_t i = 0; i < kLibraryClasses && locale != locale_t{}; ++i) {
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
    if (index == kAscii) {
        return value < 0x80;
    }
    if (index == kWord) {
        return value == '_' || InClass(value, 0, chars);  // alnum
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
    std::string_view Text() const { return text_; }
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

// The portable characters' names a collating symbol may spell, as "[.space.]".
struct SymbolName {
    std::string_view name;
    char value;
};
constexpr std::array<SymbolName, 95> kSymbolNames = {{
    {"NUL", '\0'},
    {"SOH", '\x01'},
    {"STX", '\x02'},
    {"ETX", '\x03'},
    {"EOT", '\x04'},
    {"ENQ", '\x05'},
    {"ACK", '\x06'},
    {"alert", '\a'},
    {"BS", '\b'},
    {"backspace", '\b'},
    {"HT", '\t'},
    {"tab", '\t'},
    {"LF", '\n'},
    {"newline", '\n'},
    {"VT", '\v'},
    {"vertical-tab", '\v'},
    {"FF", '\f'},
    {"form-feed", '\f'},
    {"CR", '\r'},
    {"carriage-return", '\r'},
    {"SO", '\x0e'},
    {"SI", '\x0f'},
    {"DLE", '\x10'},
    {"DC1", '\x11'},
    {"DC2", '\x12'},
    {"DC3", '\x13'},
    {"DC4", '\x14'},
    {"NAK", '\x15'},
    {"SYN", '\x16'},
    {"ETB", '\x17'},
    {"CAN", '\x18'},
    {"EM", '\x19'},
    {"SUB", '\x1a'},
    {"ESC", '\x1b'},
    {"IS4", '\x1c'},
    {"FS", '\x1c'},
    {"IS3", '\x1d'},
    {"GS", '\x1d'},
    {"IS2", '\x1e'},
    {"RS", '\x1e'},
    {"IS1", '\x1f'},
    {"US", '\x1f'},
    {"space", ' '},
    {"exclamation-mark", '!'},
    {"quotation-mark", '"'},
    {"number-sign", '#'},
    {"dollar-sign", '$'},
    {"percent-sign", '%'},
    {"ampersand", '&'},
    {"apostrophe", '\''},
    {"left-parenthesis", '('},
    {"right-parenthesis", ')'},
    {"asterisk", '*'},
    {"plus-sign", '+'},
    {"comma", ','},
    {"hyphen", '-'},
    {"hyphen-minus", '-'},
    {"minus", '-'},
    {"dash", '-'},
    {"period", '.'},
    {"full-stop", '.'},
    {"slash", '/'},
    {"solidus", '/'},
    {"zero", '0'},
    {"one", '1'},
    {"two", '2'},
    {"three", '3'},
    {"four", '4'},
    {"five", '5'},
    {"six", '6'},
    {"seven", '7'},
    {"eight", '8'},
    {"nine", '9'},
    {"colon", ':'},
    {"semicolon", ';'},
    {"less-than-sign", '<'},
    {"equals-sign", '='},
    {"greater-than-sign", '>'},
    {"question-mark", '?'},
    {"commercial-at", '@'},
    {"left-square-bracket", '['},
    {"backslash", '\\'},
    {"reverse-solidus", '\\'},
    {"right-square-bracket", ']'},
    {"circumflex", '^'},
    {"circumflex-accent", '^'},
    {"underscore", '_'},
    {"grave-accent", '`'},
    {"left-brace", '{'},
    {"left-curly-bracket", '{'},
    {"vertical-line", '|'},
    {"right-brace", '}'},
    {"right-curly-bracket", '}'},
    {"tilde", '~'},
    {"DEL", '\x7f'},
}};

// What one term of a bracket expression turned out to be.
struct Term {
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
};

// The term at pos inside a bracket expression: "[:name:]", "[=c=]", "[.c.]", "\c"
// or a character (a "[" that opens none of the others is one).
Term ReadTerm(const Reader& r, std::size_t pos) {
    const std::string_view text = r.Text();
    const Unit first = *r.Peek(pos);
    if (first.value == '\\') {
        const auto next = r.Peek(pos + 1);
        if (!next) {
            return {Term::Broken};
        }
        return {Term::Member, next->value, pos + 1 + next->length};
    }
    if (first.value == '[' && r.Is(pos + 1, ':')) {
        // Whatever stands before the next ":]" is the class's name, as shells
        // read it; with none the "[" is a member. ASCII bytes are never inside a
        // UTF-8 character, so the bytes can be searched.
        const std::size_t close = text.find(":]", pos + 2);
        if (close == std::string_view::npos) {
            return {Term::Member, '[', pos + 1};
        }
        const std::string_view name = text.substr(pos + 2, close - pos - 2);
        for (std::size_t i = 0; i < kClassNames.size(); ++i) {
            if (kClassNames[i] == name) {
                return {Term::Class, static_cast<char32_t>(i), close + 2};
            }
        }
        return {Term::Unknown, 0, close + 2};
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
        // A collating symbol is one character or the name of a portable one.
        const std::size_t close = text.find(".]", pos + 2);
        if (close == std::string_view::npos) {
            return {Term::Broken};
        }
        const std::string_view name = text.substr(pos + 2, close - pos - 2);
        Term term{Term::Unknown, 0, close + 2};
        term.symbol = true;
        if (!name.empty() && r.Peek(pos + 2)->length == name.size()) {
            term.kind = Term::Member;
            term.value = r.Peek(pos + 2)->value;
        }
        for (const SymbolName& symbol : kSymbolNames) {
            if (symbol.name == name) {
                term.kind = Term::Member;
                term.value = static_cast<unsigned char>(symbol.value);
            }
        }
        return term;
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
    const Program& bytes = programs_[0];
    if (slashSeparates_ && !bytes.slashes.empty() && !bytes.never) {
        std::size_t begin = 0;
        for (const Span& slash : bytes.slashes) {
            parts_.emplace_back(pattern.substr(begin, slash.begin - begin), true);
            begin = slash.end;
        }
        parts_.emplace_back(pattern.substr(begin), true);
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
            if (term.kind == Term::Class || (term.kind == Term::Unknown && !term.symbol)) {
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
                if (high.kind == Term::Class || (high.kind == Term::Unknown && !high.symbol) ||
                    high.equivalence) {
                    // Only a character or a [.c.] can end a range: the "[" is one.
                    high = {Term::Member, '[', at + 2};
                }
                if (term.kind == Term::Member && high.kind == Term::Member) {
                    set.ranges.push_back({term.value, high.value});
                }
                at = high.end;
                continue;
            }
            if (term.kind == Term::Member) {
                set.ranges.push_back({term.value, term.value});
            }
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
    if (chars || parts_.empty()) {
        return Run(programs_[chars ? 1 : 0], name, chars);
    }
    // Name by name: each part of the pattern takes one name of the path.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        const bool last = i + 1 == parts_.size();
        const std::size_t slash = name.find('/', begin);
        if (last != (slash == std::string_view::npos)) {
            return false;
        }
        const std::size_t end = last ? name.size() : slash;
        if (!parts_[i].Matches(name.substr(begin, end - begin))) {
            return false;
        }
        begin = end + 1;
    }
    return true;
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
