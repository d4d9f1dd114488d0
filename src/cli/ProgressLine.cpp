#include "ProgressLine.h"

#include <algorithm>

#include "platform/Platform.h"

namespace pairsift::cli {

bool ProgressLine::Due() const {
    return on_ && (last_ == Clock::time_point{} || Clock::now() - last_ >= kInterval);
}

void ProgressLine::Show(const std::string& text) {
    if (!Due()) {
        return;
    }
    const std::string fitted = Fit(text, platform::TerminalColumns(fileno(err_)));
    std::fprintf(err_, "\r\x1b[K%s", fitted.c_str());
    std::fflush(err_);
    shown_ = true;
    last_ = Clock::now();
}

namespace {

// East Asian wide and fullwidth blocks: two columns each on a terminal.
bool Wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
           (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

std::string ProgressLine::Fit(const std::string& text, int columns) {
    if (columns <= 0) {
        return text;
    }
    const int room = columns - 1;
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        const int width = Wide(c) ? 2 : 1;
        if (used + width > room) {
            break;
        }
        used += width;
        i += length;
    }
    return text.substr(0, std::min(i, text.size()));
}

void ProgressLine::Clear() {
    if (shown_) {
        std::fputs("\r\x1b[K", err_);
        std::fflush(err_);
        shown_ = false;
    }
}

}  // namespace pairsift::cli
