/*
 * Small text helpers that share one reading of UTF-8: NextUtf8 decodes one character or reports a
 * stray byte, and IsValidUtf8 and LowerCase build on it, while Utf8Cut uses the lead-byte pattern
 * alone. Case folding uses a C.UTF-8 locale made once, so results do not hang on the process's
 * locale. The rest trim, find extensions, end folders in "/" and group digits, each working from
 * its input alone.
 */
#include "text/TextUtils.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace pairsift {
namespace {

bool IsBlank(char c) {
    // Blank means any byte up to 32: space and every control character, not only space and tab.
    return static_cast<unsigned char>(c) <= 32;
}

// Encodes cp in one to four bytes by its range; U+00E9 becomes 0xC3 0xA9.
void EncodeUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The case tables of C.UTF-8, whatever locale the process runs in; built once.
locale_t Utf8CaseLocale() {
    // Where C.UTF-8 is missing this stays empty, and LowerCase then folds ASCII alone.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return loc;
}

}  // namespace

Utf8Step NextUtf8(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned char lead = byte(0);
    const Utf8Step stray{lead, 1, false};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    // The lead byte fixes the length and its payload bits; least is the smallest code point that
    // length may carry, which turns away overlong forms such as 0xC0 0x80.
    if (lead < 0x80) {
        return {lead, 1, true};
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return stray;
    }
    // A sequence cut off by the end of text gives a stray lead byte, and the caller steps one byte
    // on.
    if (text.size() - pos < length) {
        return stray;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return stray;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // 0xED 0xA0 0x80 decodes to 0xD800, a surrogate, and is refused.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return stray;
    }
    return {code, length, true};
}

std::size_t Utf8Cut(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // text[limit] is the first byte left out; stepping back while it is a continuation byte finds
    // the start of the character the cut would split. For "a" then 0xC3 0xA9 cut at 2, text[2] is
    // a continuation and text[1] a lead, so 1 is returned.
    for (std::size_t back = 0; back < 4 && back < limit; ++back) {
        const auto c = static_cast<unsigned char>(text[limit - back]);
        if ((c & 0xC0) != 0x80) {
            return limit - back;
        }
    }
    return limit;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;  // most names are mostly ASCII
            continue;
        }
        const Utf8Step step = NextUtf8(text, pos);
        if (!step.valid) {
            return false;
        }
        pos += step.length;
    }
    return true;
}

std::string Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string_view ExtensionOf(std::string_view path) {
    // A dot before the last slash belongs to a folder: "a.b/c" gives empty, while "a/.profile"
    // gives ".profile".
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) {
        return {};
    }
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && slash > dot) {
        return {};
    }
    return path.substr(dot);
}

std::string LowerCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const locale_t loc = Utf8CaseLocale();
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (static_cast<unsigned char>(c) < 0x80) {
            // ASCII is folded here, without the locale.
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
            ++pos;
            continue;
        }
        const Utf8Step step = NextUtf8(text, pos);
        // A byte that is not UTF-8 is copied alone and reading resumes at the next byte, so such
        // bytes come out unchanged.
        if (!step.valid || loc == locale_t{}) {
            out += c;
            ++pos;
            continue;
        }
        // The lower-case letter may take a different number of bytes, so the output's length can
        // differ from the input's.
        const auto lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(step.code), loc));
        EncodeUtf8(lower, out);
        pos += step.length;
    }
    return out;
}

std::string NormalizedFolder(std::string_view folder) {
    std::string out(folder);
    // An empty folder becomes "/".
    if (out.empty() || out.back() != '/') {
        out += '/';
    }
    return out;
}

std::string FormatGrouped(std::uint64_t value, std::string_view separator) {
    std::string digits = std::to_string(value);
    if (separator.empty()) {
        return digits;
    }
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A separator goes before each digit with a multiple of three digits from it to the end:
        // 1234567 has n = 7, separators before i = 1 and i = 4, giving 1,234,567.
        if (i > 0 && (n - i) % 3 == 0) {
            out += separator;
        }
        out += digits[i];
    }
    return out;
}

}  // namespace pairsift
