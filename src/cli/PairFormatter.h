#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "OutputFormat.h"

namespace pairsift::cli {

// Writes the pairs on stdout in the format asked for: text lines, CSV rows under
// a header, or JSON Lines.
class PairFormatter {
  public:
    explicit PairFormatter(OutputFormat format) : format_(format) {}

    // What stands before the first pair: the CSV header row; nothing otherwise.
    void AppendHeader(std::string& out) const;

    void AppendPair(std::string& out, std::uint64_t number, std::uint64_t size,
                    std::string_view base, std::string_view target) const;

  private:
    OutputFormat format_;
};

// Writes backslash, tab, newline and carriage return as \\ \t \n \r, every other
// byte below 0x20 and 0x7F as \xHH (two lower-case hex digits), and so each byte
// of a C1 control (U+0080..U+009F) or of a bidi embedding, override or isolate
// (U+202A..U+202E, U+2066..U+2069), and each byte 0x80..0x9F that is not part of
// valid UTF-8; every other byte as it is: a name can never drive the terminal.
void AppendEscapedPath(std::string& out, std::string_view path);

}  // namespace pairsift::cli
