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
    std::string_view fraction;
    if (digits < text.size() && text[digits] == '.') {
        const std::string_view after = text.substr(digits + 1);
        fraction = after.substr(0, std::min(after.find_first_not_of("0123456789"), after.size()));
        if (fraction.empty()) {
            return ByteSizeError::Malformed;
        }
    }
    std::string suffix(text.substr(digits + (fraction.empty() ? 0 : fraction.size() + 1)));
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
    // Bytes are whole: a fraction needs a unit to be a part of.
    if (!fraction.empty() && shift == 0) {
        return ByteSizeError::Malformed;
    }
    // The fraction of a unit in whole bytes, rounded down exactly: its decimal
    // digits doubled once per bit of the unit, each carry out a bit of the bytes.
    // Digits past the 40th cannot move it by a byte: 40 digits times 2^40 is a
    // multiple of 5^-40, and the rest adds less than that.
    std::string rest(fraction.substr(0, 40));
    std::uint64_t part = 0;
    for (unsigned bit = 0; bit < shift; ++bit) {
        int carry = 0;
        for (auto d = rest.rbegin(); d != rest.rend(); ++d) {
            const int doubled = (*d - '0') * 2 + carry;
            *d = static_cast<char>('0' + doubled % 10);
            carry = doubled / 10;
        }
        part = part * 2 + static_cast<std::uint64_t>(carry);
    }
    const std::uint64_t whole = value << shift;
    if (part > kMost - whole) {
        return ByteSizeError::TooLarge;
    }
    size = whole + part;
    return ByteSizeError::None;
}

}  // namespace pairsift
