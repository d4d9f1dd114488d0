// The list of pairs as lines of text for a terminal or a pipe:
// NUMBER<TAB>SIZE<TAB>BASE<TAB>TARGET, paths escaped.
#pragma once

#include <string>
#include <string_view>

#include "report/PairReport.h"

namespace pairsift {

class PairText final : public PairReport {
  public:
    void AppendPair(std::string& out, const PairRow& row) const override;
};

// Writes backslash, tab, newline and carriage return as \\ \t \n \r, every other
// byte below 0x20 and 0x7F as \xHH (two lower-case hex digits), and so each byte
// of a C1 control (U+0080..U+009F) or of a bidi embedding, override or isolate
// (U+202A..U+202E, U+2066..U+2069), and each byte 0x80..0x9F that is not part of
// valid UTF-8; every other byte as it is: a name can never drive the terminal.
void AppendEscapedPath(std::string& out, std::string_view path);

}  // namespace pairsift
