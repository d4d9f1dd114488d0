#include "text/GlobMatcher.h"

#include <cstddef>
#include <vector>

#include "text/CharacterClass.h"
#include "text/PatternReader.h"

namespace pairsift {
namespace {

using Kind = GlobProgram::Kind;

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where the last star's match ends once the rest failed from starS: one unit
// further, or kNone where the star cannot take it.
std::size_t NextStarEnd(const std::vector<GlobProgram::Element>& elements, std::size_t starE,
                        std::string_view name, std::size_t starS, bool chars, bool slashSeparates) {
    const PatternUnit taken = UnitAt(name, starS, chars);
    // A "*" that cannot cross a "/" fails for good there: each "/" of the name
    // must meet the pattern's own, in order.
    if (slashSeparates && taken.value == '/') {
        return kNone;
    }
    starS += taken.length;
    // Where an ASCII literal follows the star, only the places that hold it can
    // go on (an ASCII byte is never inside a UTF-8 character).
    if (starE < elements.size() && elements[starE].kind == Kind::Literal &&
        elements[starE].value < 0x80) {
        const std::size_t next = name.find(static_cast<char>(elements[starE].value), starS);
        if (next == std::string_view::npos ||
            (slashSeparates &&
             name.substr(starS, next - starS).find('/') != std::string_view::npos)) {
            return kNone;
        }
        starS = next;
    }
    return starS;
}

}  // namespace

bool GlobMatcher::Matches(std::string_view name) const {
    if (program_.never) {
        return false;
    }
    // Whether an element other than a star takes the unit value.
    const auto accepts = [&](const GlobProgram::Element& element, char32_t value) {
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
                const GlobProgram::Set& set = program_.sets[element.value];
                bool in = false;
                for (const GlobProgram::Range& range : set.ranges) {
                    in = in || (range.low <= value && value <= range.high);
                }
                for (const std::size_t index : set.classes) {
                    in = in || InCharacterClass(value, index, chars_);
                }
                return in != set.negated;
            }
            case Kind::Star:
                break;
        }
        return false;
    };
    const std::vector<GlobProgram::Element>& elements = program_.elements;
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
                const PatternUnit unit = UnitAt(name, s, chars_);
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
        starS = NextStarEnd(elements, starE, name, starS, chars_, slashSeparates_);
        if (starS == kNone) {
            return false;
        }
        s = starS;
        e = starE;
    }
}

}  // namespace pairsift
