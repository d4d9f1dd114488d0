#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pairsift::cli {

// How the pairs are written on stdout.
enum class OutputFormat : std::uint8_t { Text, Csv, Json };

// The names --format takes, in the order of the enumeration.
inline constexpr std::array<std::string_view, 3> kOutputFormatNames{"text", "csv", "json"};

}  // namespace pairsift::cli
