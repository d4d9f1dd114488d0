#include "PairCsv.h"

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

void PairCsv::AppendHeader(std::string& out) const {
    out.append(keptColumn_ ? "number,size,base,target,kept" : "number,size,base,target");
    out.append(kLineEnd);
}

void PairCsv::AppendRow(std::string& out, const Row& row) const {
    out.append(std::to_string(row.number)).push_back(',');
    out.append(std::to_string(row.size)).push_back(',');
    AppendField(out, row.base);
    out.push_back(',');
    AppendField(out, row.target);
    if (keptColumn_) {
        out.push_back(',');
        AppendField(out, row.kept);
    }
    out.append(kLineEnd);
}

}  // namespace pairsift
