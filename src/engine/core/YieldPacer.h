#pragma once

#include <chrono>
#include <stop_token>

#include "core/SearchView.h"

namespace pairsift {

// Keeps a window answering during long work on its own thread: Tick yields to the
// view once the interval has passed since the last yield. It only reads the clock,
// and the stop: once that is requested, Tick throws CheckStopped.
class YieldPacer {
  public:
    using Clock = std::chrono::steady_clock;

    YieldPacer(SearchView& view, Clock::duration interval, std::stop_token stop = {});

    void Tick();
    // Yields now and starts a fresh interval.
    void Yield();

  private:
    SearchView& view_;
    Clock::duration interval_;
    Clock::time_point last_;
    std::stop_token stop_;
};

}  // namespace pairsift
