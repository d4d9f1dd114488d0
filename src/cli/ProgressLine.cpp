/*
 * Draws a progress line that is rate-limited to one row of a stream. Show asks Due whether drawing
 * is on and the interval has passed, trims the text with Fit to the terminal's width, and rewrites
 * the row in place. Clear erases the row only when shown_ says something is on it. last_ and
 * shown_ carry this state between calls.
 */
#include "ProgressLine.h"

#include "platform/Platform.h"
#include "text/TextUtils.h"

namespace pairsift::cli {

bool ProgressLine::Due() const {
    // A default last_ means nothing has been drawn yet, or Restart reset it, so the first Show
    // draws at once.
    return on_ && (last_ == Clock::time_point{} || Clock::now() - last_ >= kInterval);
}

void ProgressLine::Show(const std::string& text) {
    if (!Due()) {
        return;
    }
    const std::string fitted = Fit(text, platform::TerminalColumns(fileno(err_)));
    // "\r" returns to the row's start and "\x1b[K" erases the rest of it, so a shorter text leaves
    // no tail of the longer one before it.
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
    // For example, 80 columns give room 79: 78 narrow characters and then a wide one make 80, so
    // the loop stops before the wide one.
    const int room = columns - 1;
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const Utf8Step step = NextUtf8(text, i);
        // An invalid UTF-8 step counts one column and is still skipped whole by its length.
        const int width = step.valid && Wide(step.code) ? 2 : 1;
        if (used + width > room) {
            break;
        }
        used += width;
        i += step.length;
    }
    return text.substr(0, i);
}

void ProgressLine::Clear() {
    // When nothing was drawn, for example when the line is off, no escape is written.
    if (shown_) {
        std::fputs("\r\x1b[K", err_);
        std::fflush(err_);
        shown_ = false;
    }
}

}  // namespace pairsift::cli
