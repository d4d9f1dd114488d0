// Reads CSV as RFC 4180 has it (CRLF rows, quoted fields with doubled quotes),
// and nothing else.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pairsift::test {

using CsvRows = std::vector<std::vector<std::string>>;

// An RFC 4180 reader of its own, so a fault shared with the writer cannot hide.
// Fails the test on anything the RFC does not allow.
inline CsvRows ParseCsv(const std::string& text) {
    CsvRows rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"') {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    ADD_FAILURE() << "a quoted field never ends";
                    return rows;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
                if (text[i] == '"') {
                    ADD_FAILURE() << "a quote inside an unquoted field";
                }
                field += text[i++];
            }
        }
        row.push_back(std::move(field));
        field.clear();
        if (i < text.size() && text[i] == ',') {
            ++i;
            continue;
        }
        if (text.compare(i, 2, "\r\n") != 0) {
            ADD_FAILURE() << "a row that does not end in CRLF at byte " << i;
            return rows;
        }
        i += 2;
        rows.push_back(std::move(row));
        row.clear();
    }
    return rows;
}

}  // namespace pairsift::test
