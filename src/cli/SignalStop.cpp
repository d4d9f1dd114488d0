#include "SignalStop.h"

#include <csignal>

namespace pairsift::cli {

SignalStop::SignalStop() : waiter_({SIGINT, SIGTERM}), listener_([this] { Listen(); }) {}

SignalStop::~SignalStop() {
    waiter_.Wake();
    listener_.join();
}

void SignalStop::Listen() {
    // Later signals are taken too: a second Ctrl+C must not end the program in the
    // middle of the step the first one is letting finish.
    for (int number = waiter_.Wait(); number != 0; number = waiter_.Wait()) {
        int none = 0;
        if (signal_.compare_exchange_strong(none, number)) {
            source_.request_stop();
        }
    }
}

}  // namespace pairsift::cli
