// UTF-8 decoding, extension, lower-casing, trimming and grouping on any bytes.
#include <algorithm>
#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <string>

#include "FuzzCheck.h"
#include "text/TextUtils.h"

namespace {

// This is the reference model: validity as the C library's multibyte decoder judges it under the
// UTF-8 locale set in LLVMFuzzerInitialize.
bool ValidUtf8(const std::string& s) {
    std::mbstate_t state{};
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, p, static_cast<std::size_t>(end - p), &state);
        // The C library also takes the old five- and six-byte forms past U+10FFFF.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2) ||
            static_cast<std::uint32_t>(wc) > 0x10FFFF) {
            return false;
        }
        // mbrtowc returns 0 for a NUL byte, which still takes one byte, so it steps by 1.
        p += n == 0 ? 1 : n;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Set once before any input, so every mbrtowc call in this file decodes UTF-8.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // Each step agrees with the C library's own UTF-8 decoder.
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        // Decoding is tried at every byte offset, including offsets inside a sequence. A fresh
        // state each time keeps each decode independent of the one before.
        const pairsift::Utf8Step step = pairsift::NextUtf8(text, pos);
        std::mbstate_t state{};
        wchar_t wc = 0;
        const std::size_t n = std::mbrtowc(&wc, text.data() + pos, text.size() - pos, &state);
        const bool valid = n != static_cast<std::size_t>(-1) && n != static_cast<std::size_t>(-2) &&
                           static_cast<std::uint32_t>(wc) <= 0x10FFFF;
        FUZZ_CHECK(step.valid == valid);
        if (valid) {
            // The NUL case gives n == 0, while NextUtf8 reports a length of 1 for it.
            FUZZ_CHECK(step.length == (n == 0 ? 1 : n));
            FUZZ_CHECK(step.code == static_cast<char32_t>(wc));
        } else {
            // An invalid step consumes one byte and reports that raw byte as its code.
            FUZZ_CHECK(step.length == 1 && step.code == static_cast<unsigned char>(text[pos]));
        }
    }
    FUZZ_CHECK(pairsift::IsValidUtf8(text) == ValidUtf8(text));

    const std::string lower = pairsift::LowerCase(text);
    // Lower-casing twice must change nothing more.
    FUZZ_CHECK(pairsift::LowerCase(lower) == lower);
    if (ValidUtf8(text)) {
        FUZZ_CHECK(ValidUtf8(lower));
    }

    const std::string trimmed = pairsift::Trim(text);
    FUZZ_CHECK(text.find(trimmed) != std::string::npos);
    // Trim must remove every byte of 32 or below from both ends, and only from the ends, so the
    // result still appears inside the text.
    FUZZ_CHECK(trimmed.empty() || (static_cast<unsigned char>(trimmed.front()) > 32 &&
                                   static_cast<unsigned char>(trimmed.back()) > 32));
    FUZZ_CHECK(pairsift::Trim(trimmed) == trimmed);

    const std::string_view ext = pairsift::ExtensionOf(text);
    FUZZ_CHECK(std::string_view(text).ends_with(ext));
    FUZZ_CHECK(ext.empty() || ext.front() == '.');
    FUZZ_CHECK(ext.find('/') == std::string_view::npos);
    FUZZ_CHECK(ext.empty() || ext.substr(1).find('.') == std::string_view::npos);

    std::uint64_t value = 0;
    // The value comes from up to the first eight input bytes, and any byte past the input stays
    // zero.
    std::memcpy(&value, data, std::min<std::size_t>(size, sizeof value));
    const std::string grouped = pairsift::FormatGrouped(value);
    std::string digits;
    for (std::size_t i = 0; i < grouped.size(); ++i) {
        if (grouped[i] == ',') {
            // Example: "1,234,567" has 9 characters, and the commas at 1 and 5 leave 8 and 4
            // characters, both multiples of four.
            FUZZ_CHECK((grouped.size() - i) % 4 == 0);  // three digits after each comma
        } else {
            digits += grouped[i];
        }
    }
    FUZZ_CHECK(digits == std::to_string(value));
    // With an empty separator the grouping must add nothing at all.
    FUZZ_CHECK(pairsift::FormatGrouped(value, "") == std::to_string(value));
    return 0;
}
