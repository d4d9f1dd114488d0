#include "YieldPacer.h"

namespace pairsift {

YieldPacer::YieldPacer(SearchView& view, Clock::duration interval)
    : view_(view), interval_(interval), last_(Clock::now()) {}

void YieldPacer::Tick() {
    if (Clock::now() - last_ >= interval_) {
        Yield();
    }
}

void YieldPacer::Yield() {
    view_.Yield();
    // Measured after the yield: time spent in the window's handlers (a modal box,
    // say) is not work of ours.
    last_ = Clock::now();
}

}  // namespace pairsift
