#include "core/YieldPacer.h"

#include "core/CheckStopped.h"

namespace pairsift {

YieldPacer::YieldPacer(SearchView& view, Clock::duration interval, std::stop_token stop)
    : view_(view), interval_(interval), last_(Clock::now()), stop_(std::move(stop)) {}

void YieldPacer::Tick() {
    if (stop_.stop_requested()) {
        throw CheckStopped();
    }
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
