/*
 * Tells whether a character or byte is of a named class, where each class is known by its place in
 * one fixed list of names. The first twelve are tested through the C library's wide-character
 * functions against a C.UTF-8 locale, or plain C where that is missing, built on first use and
 * shared after; ascii and word are answered here. Indexes passed to InCharacterClass come from
 * FindCharacterClass.
 */
#include "text/CharacterClass.h"

#include <locale.h>
#include <wctype.h>

#include <array>
#include <string>

namespace pairsift {
namespace {

// The C library's classes, then the shell's own two.
constexpr std::array<std::string_view, 14> kClassNames = {
    "alnum", "alpha", "blank", "cntrl", "digit",  "graph", "lower",
    "print", "punct", "space", "upper", "xdigit", "ascii", "word",
};
constexpr std::size_t kLibraryClasses = 12;
// The places of "ascii" and "word" in kClassNames; only indexes below kLibraryClasses have a
// wctype_t.
constexpr std::size_t kAscii = 12;
constexpr std::size_t kWord = 13;

// Built once.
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

}  // namespace

std::optional<std::size_t> FindCharacterClass(std::string_view name) {
    for (std::size_t i = 0; i < kClassNames.size(); ++i) {
        if (kClassNames[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

bool InCharacterClass(char32_t value, std::size_t index, bool chars) {
    const ClassTable& table = Classes();
    // A byte that is not ASCII is no character, so of no class.
    if (table.locale == locale_t{} || (!chars && value >= 0x80)) {
        return false;
    }
    if (index == kAscii) {
        return value < 0x80;
    }
    if (index == kWord) {
        // Index 0 is alnum, so word is alnum plus underscore.
        return value == '_' || InCharacterClass(value, 0, chars);  // alnum
    }
    return iswctype_l(static_cast<wint_t>(value), table.types[index], table.locale) != 0;
}

}  // namespace pairsift
