#include "report/PairText.h"

#include "text/TextUtils.h"

namespace pairsift {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendHexByte(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// Characters a terminal obeys rather than shows: the C1 controls, and the bidi
// embeddings, overrides and isolates, which reorder what follows them on the line.
bool DrivesTerminal(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

void AppendEscapedPath(std::string& out, std::string_view path) {
    for (std::size_t i = 0; i < path.size();) {
        const Utf8Step step = NextUtf8(path, i);
        const std::string_view bytes = path.substr(i, step.length);
        i += step.length;
        if (step.valid && step.length > 1) {
            if (DrivesTerminal(step.code)) {
                for (const char c : bytes) {
                    AppendHexByte(out, static_cast<unsigned char>(c));
                }
            } else {
                out.append(bytes);
            }
            continue;
        }
        // A byte of its own: ASCII, or one that is not part of valid UTF-8, which
        // an 8-bit terminal would take as a C1 control in 0x80..0x9F.
        const auto u = static_cast<unsigned char>(bytes.front());
        switch (u) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (u < 0x20 || u == 0x7F || DrivesTerminal(u)) {
                    AppendHexByte(out, u);
                } else {
                    out += static_cast<char>(u);
                }
        }
    }
}

void PairText::AppendPair(std::string& out, const PairRow& row) const {
    out.append(std::to_string(row.number)).push_back('\t');
    out.append(std::to_string(row.size)).push_back('\t');
    AppendEscapedPath(out, row.base);
    out.push_back('\t');
    AppendEscapedPath(out, row.target);
    out.push_back('\n');
}

}  // namespace pairsift
