// Sizes as a user writes them, shared by every front end: a number of bytes with
// an optional unit, powers of 1024.
#pragma once

#include <cstdint>
#include <string_view>

namespace pairsift {

enum class ByteSizeError { None, Malformed, TooLarge };

// A whole number of bytes, with K, M, G or T (or KiB ... TiB) in any case for a
// power of 1024; with a unit the number may have a decimal fraction (2.5M), and
// the size is rounded down to whole bytes. size is set only when the text is a size.
ByteSizeError ParseByteSize(std::string_view text, std::uint64_t& size);

}  // namespace pairsift
