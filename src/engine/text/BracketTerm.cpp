/*
 * Reads one term of a bracket expression starting at pos and returns its kind, its value and the
 * place just past it. A term is an escaped character, a [:class:], an [=c=] equivalence, a
 * [.symbol.] or a single character. Characters are PatternReader units that may span several
 * bytes, so ends advance by a unit's length. The first unit is dereferenced unchecked, so pos must
 * not be the pattern's end.
 */
#include "text/BracketTerm.h"

#include <array>
#include <string_view>

#include "text/CharacterClass.h"

namespace pairsift {
namespace {

// The portable characters' names a collating symbol may spell, as "[.space.]".
struct SymbolName {
    std::string_view name;
    char value;
};
// Several names give the same character, but no name appears twice, so at most one entry matches.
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

}  // namespace

BracketTerm BracketTerm::Read(const PatternReader& r, std::size_t pos) {
    const std::string_view text = r.Text();
    const PatternUnit first = *r.Peek(pos);
    if (first.value == '\\') {
        const auto next = r.Peek(pos + 1);
        // A backslash that ends the pattern escapes nothing, which breaks the whole pattern.
        if (!next) {
            return {Broken};
        }
        // A backslash followed by a two-byte character ends at pos + 1 + 2.
        return {Member, next->value, pos + 1 + next->length};
    }
    if (first.value == '[' && r.Is(pos + 1, ':')) {
        // Whatever stands before the next ":]" is the class's name, as shells
        // read it; with none the "[" is a member. ASCII bytes are never inside a
        // UTF-8 character, so the bytes can be searched.
        const std::size_t close = text.find(":]", pos + 2);
        // With no ":]" the term is only the "[", so the ":" is read next as a member of its own.
        if (close == std::string_view::npos) {
            return {Member, '[', pos + 1};
        }
        const std::string_view name = text.substr(pos + 2, close - pos - 2);
        // A known name gives the class's index as the value.
        if (const auto index = FindCharacterClass(name)) {
            return {Class, static_cast<char32_t>(*index), close + 2};
        }
        // An unknown name still ends at its ":]", with kind Unknown.
        return {Unknown, 0, close + 2};
    }
    if (first.value == '[' && r.Is(pos + 1, '=')) {
        // One character between "[=" and "=]", else the "[" is a member.
        const auto inner = r.Peek(pos + 2);
        if (inner) {
            const std::size_t after = pos + 2 + inner->length;
            // "[=a=]" at pos gives member a ending at pos + 5; anything else, such as "[=ab=]",
            // leaves the "[" alone as a member.
            if (r.Is(after, '=') && r.Is(after + 1, ']')) {
                BracketTerm term{Member, inner->value, after + 2};
                term.equivalence = true;
                return term;
            }
        }
        return {Member, '[', pos + 1};
    }
    if (first.value == '[' && r.Is(pos + 1, '.')) {
        // A collating symbol is one character or the name of a portable one.
        const std::size_t close = text.find(".]", pos + 2);
        if (close == std::string_view::npos) {
            // Unlike an unclosed "[:" or "[=", an unclosed "[." breaks the pattern.
            return {Broken};
        }
        const std::string_view name = text.substr(pos + 2, close - pos - 2);
        BracketTerm term{Unknown, 0, close + 2};
        term.symbol = true;
        // A name exactly one unit long is that character, so "[.-.]" reads as '-'.
        if (!name.empty() && r.Peek(pos + 2)->length == name.size()) {
            term.kind = Member;
            term.value = r.Peek(pos + 2)->value;
        }
        // A name in the table gives its character, as "[.hyphen.]" gives '-'. A name matching
        // neither stays Unknown, flagged as a symbol.
        for (const SymbolName& symbol : kSymbolNames) {
            if (symbol.name == name) {
                term.kind = Member;
                // The cast goes through unsigned char so a byte never becomes a negative char32_t.
                term.value = static_cast<unsigned char>(symbol.value);
            }
        }
        return term;
    }
    // Anything else is the single character at pos.
    return {Member, first.value, pos + first.length};
}

}  // namespace pairsift
