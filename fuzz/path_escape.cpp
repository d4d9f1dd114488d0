// The escaping of paths on the command line's output: nothing that can drive a
// terminal gets through, and unescaping gives the path back.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "report/PairText.h"
#include "text/TextUtils.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The reader's side of the escaping; nullopt for text the escaping never writes.
std::optional<std::string> Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
            case '\\':
                out += '\\';
                break;
            case 't':
                out += '\t';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 'x': {
                if (i + 2 >= text.size()) {
                    return std::nullopt;
                }
                const int hi = HexValue(text[i + 1]);
                const int lo = HexValue(text[i + 2]);
                if (hi < 0 || lo < 0) {
                    return std::nullopt;
                }
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path(reinterpret_cast<const char*>(data), size);
    std::string escaped;
    pairsift::AppendEscapedPath(escaped, path);
    for (const char c : escaped) {
        const auto u = static_cast<unsigned char>(c);
        FUZZ_CHECK(u >= 0x20 && u != 0x7F);
    }
    // Nor a C1 control or a bidi override, as a character or as a stray byte.
    for (std::size_t i = 0; i < escaped.size();) {
        const pairsift::Utf8Step step = pairsift::NextUtf8(escaped, i);
        FUZZ_CHECK(step.code < 0x80 || step.code > 0x9F);
        FUZZ_CHECK(step.code < 0x202A || step.code > 0x202E);
        FUZZ_CHECK(step.code < 0x2066 || step.code > 0x2069);
        i += step.length;
    }
    const std::optional<std::string> back = Unescape(escaped);
    FUZZ_CHECK(back.has_value() && *back == path);
    return 0;
}
