/*
 * Builds the prefix plus 16 lowercase hex digits from one 64-bit draw of a per-thread generator,
 * seeded once from random_device.
 */
#include "PrivateName.h"

#include <cstdint>
#include <random>

namespace pairsift {

std::string PrivateName(std::string_view prefix) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string name(prefix);
    std::uint64_t bits = random();
    for (int i = 0; i < 16; ++i, bits >>= 4) {
        name += kHex[bits & 0xF];
    }
    return name;
}

}  // namespace pairsift
