// Signals turned into bytes on a pipe, for a program whose one thread runs an
// event loop: the handler only writes the signal's number, and the loop reads it
// when it next looks at the pipe. Unlike a blocked signal mask, nothing of it is
// passed on to the programs it starts (handled signals fall back to their
// defaults across exec).
#pragma once

#include <initializer_list>
#include <vector>

#include <signal.h>

#include "UniqueFd.h"

namespace pairsift::platform {

class SignalPipe {
  public:
    // Handles the signals until destroyed; one that the process ignores now
    // (nohup, a shell's background job) is left ignored. One at a time in a
    // process: a second throws std::logic_error. Throws std::system_error when
    // the system refuses.
    explicit SignalPipe(std::initializer_list<int> numbers);
    SignalPipe(const SignalPipe&) = delete;
    SignalPipe& operator=(const SignalPipe&) = delete;
    // Puts back the handling each signal had.
    ~SignalPipe();

    // Becomes readable when a signal came.
    int ReadEnd() const { return reader_.Get(); }

    // The number of a signal that came and was not taken yet, or 0.
    int Take() const;

  private:
    struct Saved {
        int number;
        struct sigaction action;
    };
    std::vector<Saved> saved_;
    UniqueFd reader_;
    UniqueFd writer_;
};

}  // namespace pairsift::platform
