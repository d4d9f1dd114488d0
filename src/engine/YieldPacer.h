#pragma once

#include <chrono>

#include "SearchView.h"

namespace pairsift {

// Keeps a window answering during long work on its own thread: Tick yields to the
// view once the interval has passed since the last yield. It only reads the clock.
class YieldPacer {
  public:
    using Clock = std::chrono::steady_clock;

    YieldPacer(SearchView& view, Clock::duration interval);

    void Tick();
    // Yields now and starts a fresh interval.
    void Yield();

  private:
    SearchView& view_;
    Clock::duration interval_;
    Clock::time_point last_;
};

}  // namespace pairsift
