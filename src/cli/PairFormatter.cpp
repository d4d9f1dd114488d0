/*
 * Formats one pair per call as a tab-separated text line, a CSV row or a JSON row, and escapes
 * paths so control bytes print as visible sequences. The text form writes number, size, base and
 * target, each path escaped, ending in a newline; CSV and JSON hand the row to their own writers.
 */
#include "PairFormatter.h"

#include "PairCsv.h"
#include "PairJson.h"

namespace pairsift::cli {

void AppendEscapedPath(std::string& out, std::string_view path) {
    for (const char c : path) {
        switch (c) {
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
            default: {
                const auto u = static_cast<unsigned char>(c);
                // Remaining C0 controls and DEL become \xHH: 0x1B gives \x1b, 0x7F gives \x7f.
                // Bytes 0x80 and above fail this test and are copied unchanged.
                if (u < 0x20 || u == 0x7F) {
                    static constexpr char kHex[] = "0123456789abcdef";
                    out += "\\x";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
            }
        }
    }
}

void PairFormatter::AppendHeader(std::string& out) const {
    // Only CSV has a header line; text and JSON append nothing.
    if (format_ == OutputFormat::Csv) {
        PairCsv().AppendHeader(out);
    }
}

void PairFormatter::AppendPair(std::string& out, std::uint64_t number, std::uint64_t size,
                               std::string_view base, std::string_view target) const {
    switch (format_) {
        case OutputFormat::Text:
            out.append(std::to_string(number)).push_back('\t');
            out.append(std::to_string(size)).push_back('\t');
            AppendEscapedPath(out, base);
            out.push_back('\t');
            AppendEscapedPath(out, target);
            out.push_back('\n');
            break;
        case OutputFormat::Csv:
            PairCsv().AppendRow(out, PairCsv::Row{number, size, base, target, {}});
            break;
        case OutputFormat::Json:
            PairJson::AppendRow(out, PairJson::Row{number, size, base, target});
            break;
    }
}

}  // namespace pairsift::cli
