// The list of pairs as JSON Lines, for scripts: one object per pair and line.
// Paths keep every byte: a byte that is not part of valid UTF-8 is written as
// the lone surrogate \udcXX, which Python's surrogateescape turns back into it.
#pragma once

#include <string>
#include <string_view>

#include "report/PairReport.h"

namespace pairsift {

class PairJson final : public PairReport {
  public:
    // The kept reason is not written.
    using Row = PairRow;

    // Appends {"number":N,"size":N,"base":"...","target":"..."} and a newline.
    static void AppendRow(std::string& out, const Row& row);
    void AppendPair(std::string& out, const PairRow& row) const override { AppendRow(out, row); }

    // Appends bytes as a quoted JSON string (RFC 8259): quote, backslash and
    // control characters escaped, valid UTF-8 as it is, any other byte as \udcXX.
    static void AppendString(std::string& out, std::string_view bytes);
};

}  // namespace pairsift
