#include "text/ByteSize.h"

#include <algorithm>
#include <limits>
#include <string>

namespace pairsift {

ByteSizeError ParseByteSize(std::string_view text, std::uint64_t& size) {
    const std::size_t digits = std::min(text.find_first_not_of("0123456789"), text.size());
    if (digits == 0) {
        return ByteSizeError::Malformed;
    }
    std::string suffix(text.substr(digits));
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    if (suffix.size() == 3 && suffix.ends_with("ib")) {
        suffix.resize(1);
    }
    constexpr std::string_view kUnits = "kmgt";
    unsigned shift = 0;
    if (!suffix.empty()) {
        const std::size_t unit = suffix.size() == 1 ? kUnits.find(suffix[0]) : std::string::npos;
        if (unit == std::string::npos) {
            return ByteSizeError::Malformed;
        }
        shift = 10 * static_cast<unsigned>(unit + 1);
    }
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text.substr(0, digits)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (value > (kMost - digit) / 10) {
            return ByteSizeError::TooLarge;
        }
        value = value * 10 + digit;
    }
    if (value > (kMost >> shift)) {
        return ByteSizeError::TooLarge;
    }
    size = value << shift;
    return ByteSizeError::None;
}

}  // namespace pairsift
