// Signals taken as messages rather than as interruptions: blocked in every
// thread, and read one at a time by whoever waits for them.
#pragma once

#include <signal.h>

#include <initializer_list>

#include "UniqueFd.h"

namespace pairsift::platform {

class SignalWaiter {
  public:
    // Blocks the signals in the calling thread, and so in every thread it starts
    // afterwards: made before any other thread, no thread is ever interrupted by
    // them. Those the process ignores now are left alone, and stay ignored.
    // Throws std::system_error when the system refuses.
    explicit SignalWaiter(std::initializer_list<int> signals);
    SignalWaiter(const SignalWaiter&) = delete;
    SignalWaiter& operator=(const SignalWaiter&) = delete;
    // Takes any of the signals still pending, so none of them ends the program
    // once the calling thread's mask is given back.
    ~SignalWaiter();

    // Waits for one of the signals and returns its number; returns 0 at once,
    // now and for every later call, once Wake was called.
    int Wait() const;

    // Ends every present and later Wait; from any thread.
    void Wake() const;

  private:
    sigset_t signals_{};
    sigset_t saved_{};
    UniqueFd reader_;
    UniqueFd wake_;
};

}  // namespace pairsift::platform
