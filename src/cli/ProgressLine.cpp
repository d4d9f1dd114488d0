#include "ProgressLine.h"

namespace pairsift::cli {

bool ProgressLine::Due() const {
    return on_ && (last_ == Clock::time_point{} || Clock::now() - last_ >= kInterval);
}

void ProgressLine::Show(const std::string& text) {
    if (!Due()) {
        return;
    }
    std::fprintf(err_, "\r\x1b[K%s", text.c_str());
    std::fflush(err_);
    shown_ = true;
    last_ = Clock::now();
}

void ProgressLine::Clear() {
    if (shown_) {
        std::fputs("\r\x1b[K", err_);
        std::fflush(err_);
        shown_ = false;
    }
}

}  // namespace pairsift::cli
