// The list of pairs as JSON Lines, for scripts: one object per pair and line.
// Paths keep every byte: a byte that is not part of valid UTF-8 is written as
// the lone surrogate \udcXX, which Python's surrogateescape turns back into it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pairsift {

class PairJson {
  public:
    struct Row {
        std::uint64_t number = 0;
        std::uint64_t size = 0;
        std::string_view base;
        std::string_view target;
    };

    // Appends {"number":N,"size":N,"base":"...","target":"..."} and a newline.
    static void AppendRow(std::string& out, const Row& row);

    // Appends bytes as a quoted JSON string (RFC 8259): quote, backslash and
    // control characters escaped, valid UTF-8 as it is, any other byte as \udcXX.
    static void AppendString(std::string& out, std::string_view bytes);
};

}  // namespace pairsift
