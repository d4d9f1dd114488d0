#include "report/PairCsv.h"

#include "text/TextUtils.h"

namespace pairsift {
namespace {

// CRLF, as RFC 4180 has it and spreadsheets write it; every CSV reader takes it,
// and a newline inside a name is told apart by its quotes.
constexpr std::string_view kLineEnd = "\r\n";

// A comma, quote, CR or LF would break the row; blanks at either end are quoted
// too, as readers that trim unquoted fields would otherwise lose them.
bool NeedsQuotes(std::string_view field) {
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) {
        return true;
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    return !field.empty() && (blank(field.front()) || blank(field.back()));
}

}  // namespace

void PairCsv::AppendField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') {
            out.push_back('"');
        }
        out.push_back(c);
    }
    out.push_back('"');
}

std::string PairCsv::Utf8Path(std::string_view path) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size();) {
        const Utf8Step step = NextUtf8(path, i);
        if (!step.valid) {
            const auto byte = static_cast<unsigned char>(path[i]);
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else if (path[i] == '\\') {
            out += "\\\\";  // so that a name's own "\x41" is not read as a byte
        } else {
            out.append(path.substr(i, step.length));
        }
        i += step.length;
    }
    return out;
}

void PairCsv::AppendText(std::string& out, std::string_view text) const {
    if (paths_ == Paths::Utf8) {
        AppendField(out, Utf8Path(text));
    } else {
        AppendField(out, text);
    }
}

void PairCsv::AppendHeader(std::string& out) const {
    out.append(keptColumn_ ? "number,size,base,target,kept" : "number,size,base,target");
    out.append(kLineEnd);
}

void PairCsv::AppendRow(std::string& out, const Row& row) const {
    out.append(std::to_string(row.number)).push_back(',');
    out.append(std::to_string(row.size)).push_back(',');
    AppendText(out, row.base);
    out.push_back(',');
    AppendText(out, row.target);
    if (keptColumn_) {
        out.push_back(',');
        AppendText(out, row.kept);
    }
    out.append(kLineEnd);
}

}  // namespace pairsift
