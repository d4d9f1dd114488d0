#include "PairJson.h"

namespace pairsift {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the valid UTF-8 sequence at the start of bytes, or 0. Overlong
// forms, surrogates and code points past U+10FFFF are not valid: a decoder
// would refuse them, so they are kept as bytes.
std::size_t Utf8Length(std::string_view bytes) {
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = at(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // Only the second byte's range depends on the lead. E0 needs A0–BF and F0 needs 90–BF,
        // which rules out overlong forms; ED stops at 9F, which rules out surrogates; F4 stops at
        // 8F, which keeps the code point at or below U+10FFFF. For example, ED A0 80 fails because
        // A0 > 9F.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The size check runs first so that at(1) never reads past the end. bytes must not be empty,
    // which AppendString ensures by only calling with i < size.
    if (bytes.size() < length || at(1) < low || at(1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (at(i) < 0x80 || at(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

void AppendUnicodeEscape(std::string& out, unsigned high, unsigned char low) {
    out.append("\\u");
    out.push_back(kHex[(high >> 4) & 0xF]);
    out.push_back(kHex[high & 0xF]);
    out.push_back(kHex[low >> 4]);
    out.push_back(kHex[low & 0xF]);
}

}  // namespace

void PairJson::AppendString(std::string& out, std::string_view bytes) {
    out.push_back('"');
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = Utf8Length(bytes.substr(i));
        if (length == 0) {
            AppendUnicodeEscape(out, 0xDC, c);
            ++i;
            continue;
        }
        if (length > 1) {
            out.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            default:
                // DEL too: valid JSON either way, and a name never drives a terminal.
                if (c < 0x20 || c == 0x7F) {
                    AppendUnicodeEscape(out, 0x00, c);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
        ++i;
    }
    out.push_back('"');
}

void PairJson::AppendRow(std::string& out, const Row& row) {
    out.append("{\"number\":").append(std::to_string(row.number));
    out.append(",\"size\":").append(std::to_string(row.size));
    out.append(",\"base\":");
    AppendString(out, row.base);
    out.append(",\"target\":");
    AppendString(out, row.target);
    out.append("}\n");
}

}  // namespace pairsift
