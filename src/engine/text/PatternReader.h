#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/TextUtils.h"

namespace pairsift {

// One character (or byte) of a pattern or name, and how many bytes it takes.
struct PatternUnit {
    char32_t value = 0;
    std::size_t length = 1;
};

// The character at text[pos] where chars is set, else the byte.
inline PatternUnit UnitAt(std::string_view text, std::size_t pos, bool chars) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (!chars || byte < 0x80) {
        return {byte, 1};
    }
    const Utf8Step step = NextUtf8(text, pos);
    return {step.code, step.length};
}

// Reads a pattern by characters or by bytes, byte offsets kept.
class PatternReader {
  public:
    PatternReader(std::string_view text, bool chars) : text_(text), chars_(chars) {}
    std::string_view Text() const { return text_; }
    bool AtEnd(std::size_t pos) const { return pos >= text_.size(); }
    // The unit at pos, or nothing past the end.
    std::optional<PatternUnit> Peek(std::size_t pos) const {
        if (AtEnd(pos)) {
            return std::nullopt;
        }
        return UnitAt(text_, pos, chars_);
    }
    bool Is(std::size_t pos, char32_t c) const {
        const auto unit = Peek(pos);
        return unit && unit->value == c;
    }

  private:
    std::string_view text_;
    bool chars_;
};

}  // namespace pairsift
