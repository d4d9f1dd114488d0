// The list of pairs as CSV (RFC 4180), for a spreadsheet or a script: one row per
// pair, paths as their bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsift {

class PairCsv {
  public:
    struct Row {
        std::uint64_t number = 0;
        std::uint64_t size = 0;
        std::string_view base;
        std::string_view target;
        // Why a batch kept the target; empty for the others. Written only in the
        // kept column.
        std::string_view kept;
    };

    // With keptColumn each row gets a fifth field, "kept".
    explicit PairCsv(bool keptColumn = false) : keptColumn_(keptColumn) {}

    // Appends the header row: number,size,base,target[,kept].
    void AppendHeader(std::string& out) const;

    // Appends one pair's row.
    void AppendRow(std::string& out, const Row& row) const;

    // Appends one field, quoted where it must be.
    static void AppendField(std::string& out, std::string_view field);

  private:
    bool keptColumn_;
};

}  // namespace pairsift
