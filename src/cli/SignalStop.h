#pragma once

#include <atomic>
#include <cstdio>
#include <stop_token>
#include <thread>

#include "platform/SignalWaiter.h"

namespace pairsift::cli {

// Turns SIGINT, SIGTERM, SIGHUP (a closed terminal) and SIGQUIT into a stop
// request, so that a check or a batch delete ends at its next step and the
// program leaves nothing half done: no line half written, no file halfway out of
// its name. A signal the program was started with ignored stays ignored. Make it
// before any other thread starts; the signals are taken by one thread of its own.
class SignalStop {
  public:
    SignalStop();
    SignalStop(const SignalStop&) = delete;
    SignalStop& operator=(const SignalStop&) = delete;
    ~SignalStop();

    // Requested at the first of the signals.
    std::stop_token Token() const { return source_.get_token(); }

    // The first signal that came, or 0.
    int Signal() const { return signal_.load(); }

    // What the program exits with: when the stop cut the work short (stopped),
    // 128 and the signal's number, as shells expect, after the line "stopped by
    // SIG..." on err; else status, so that a signal that came once all was done
    // hides no failure.
    int ExitStatus(int status, bool stopped, std::FILE* err) const;

  private:
    void Listen();

    platform::SignalWaiter waiter_;
    std::stop_source source_;
    std::atomic<int> signal_{0};
    // Last, so it starts once the rest is ready.
    std::jthread listener_;
};

}  // namespace pairsift::cli
