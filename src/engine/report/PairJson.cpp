#include "report/PairJson.h"

#include "text/TextUtils.h"

namespace pairsift {
namespace {

constexpr char kHex[] = "0123456789abcdef";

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
        const Utf8Step step = NextUtf8(bytes, i);
        if (!step.valid) {
            // Only the first byte is escaped and skipped; the next byte is judged afresh as a
            // possible start of valid UTF-8.
            AppendUnicodeEscape(out, 0xDC, c);
            ++i;
            continue;
        }
        if (step.length > 1) {
            out.append(bytes.substr(i, step.length));
            i += step.length;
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
        // Reached only for one-byte steps, so exactly one byte is consumed here.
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
