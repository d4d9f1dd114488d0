#include "SignalStop.h"

#include <csignal>

namespace pairsift::cli {
namespace {

const char* SignalName(int number) {
    switch (number) {
        case SIGHUP:
            return "SIGHUP";
        case SIGINT:
            return "SIGINT";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "SIGTERM";
    }
}

}  // namespace

SignalStop::SignalStop()
    : waiter_({SIGINT, SIGTERM, SIGHUP, SIGQUIT}), listener_([this] { Listen(); }) {}

SignalStop::~SignalStop() {
    waiter_.Wake();
    listener_.join();
}

int SignalStop::ExitStatus(int status, bool stopped, std::FILE* err) const {
    const int number = Signal();
    if (!stopped || number == 0) {
        return status;
    }
    std::fprintf(err, "pairsift-cli: stopped by %s\n", SignalName(number));
    return 128 + number;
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
