// The exclude patterns' matcher on any pattern and name: it ends (a "*" backs off
// in linear steps), a name escaped character by character matches itself alone,
// and stars only widen what a pattern matches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "text/GlobPattern.h"
#include "text/TextUtils.h"

namespace {

// The name as a pattern that matches it alone: each character (each byte where
// the name is not UTF-8) after a "\".
std::string Escaped(std::string_view name) {
    const bool chars = pairsift::IsValidUtf8(name);
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        const std::size_t length = chars ? pairsift::NextUtf8(name, i).length : 1;
        out += '\\';
        out.append(name.substr(i, length));
        i += length;
    }
    return out;
}

}  // namespace

// The input is the pattern, a NUL, then the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view pattern = input.substr(0, split);
    const std::string_view name = split == std::string_view::npos ? input : input.substr(split + 1);

    for (const bool slash : {false, true}) {
        const bool matched = pairsift::GlobPattern(pattern, slash).Matches(name);
        if (matched) {
            FUZZ_CHECK(pairsift::GlobPattern("*" + std::string(pattern), slash).Matches(name));
            FUZZ_CHECK(pairsift::GlobPattern(std::string(pattern) + "*", slash).Matches(name));
        }
        const bool noSlash = name.find('/') == std::string_view::npos;
        FUZZ_CHECK(pairsift::GlobPattern("*", slash).Matches(name) == (!slash || noSlash));

        const pairsift::GlobPattern itself(Escaped(name), slash);
        FUZZ_CHECK(itself.Matches(name));
        FUZZ_CHECK(!itself.Matches(std::string(name) + "x"));
        FUZZ_CHECK(name.empty() || !itself.Matches(name.substr(1)));
    }
    return 0;
}
