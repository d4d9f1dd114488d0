// The list of pairs as CSV (RFC 4180), for a spreadsheet or a script: one row per
// pair, paths as their bytes or escaped into UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "report/PairReport.h"

namespace pairsift {

class PairCsv final : public PairReport {
  public:
    using Row = PairRow;

    // How paths (and the kept reasons) are written.
    enum class Paths {
        // As their bytes, whatever they are.
        AsBytes,
        // Always valid UTF-8, for spreadsheets and strict readers: a backslash as
        // \\ and each byte that is not part of valid UTF-8 as \xHH (two lower-case
        // hex digits); everything else as it is. Replacing \\ and \xHH by their
        // bytes, from left to right, gives the text back.
        Utf8,
    };

    // With keptColumn each row gets a fifth field, "kept".
    explicit PairCsv(bool keptColumn = false, Paths paths = Paths::AsBytes)
        : keptColumn_(keptColumn), paths_(paths) {}

    // Appends the header row: number,size,base,target[,kept].
    void AppendHeader(std::string& out) const override;

    // Appends one pair's row.
    void AppendRow(std::string& out, const Row& row) const;
    void AppendPair(std::string& out, const PairRow& row) const override { AppendRow(out, row); }

    // Appends one field, quoted where it must be.
    static void AppendField(std::string& out, std::string_view field);

    // A path (or reason) as Paths::Utf8 writes it.
    static std::string Utf8Path(std::string_view path);

  private:
    void AppendText(std::string& out, std::string_view text) const;

    bool keptColumn_;
    Paths paths_;
};

}  // namespace pairsift
