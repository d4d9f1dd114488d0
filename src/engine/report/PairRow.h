// One pair as every report format takes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace pairsift {

struct PairRow {
    std::uint64_t number = 0;
    std::uint64_t size = 0;
    std::string_view base;
    std::string_view target;
    // Why a batch kept the target; empty for the others. Written only in the CSV's
    // kept column.
    std::string_view kept;
};

}  // namespace pairsift
