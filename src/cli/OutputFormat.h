#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "report/PairReport.h"

namespace pairsift::cli {

// How the pairs are written on stdout.
enum class OutputFormat : std::uint8_t { Text, Csv, Json };

// The names --format takes, in the order of the enumeration.
inline constexpr std::array<std::string_view, 3> kOutputFormatNames{"text", "csv", "json"};

// The report that writes the pairs in format: text lines, CSV rows under a
// header, or JSON Lines.
std::unique_ptr<PairReport> MakePairReport(OutputFormat format);

}  // namespace pairsift::cli
