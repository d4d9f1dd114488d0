#include "SignalStop.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace pairsift {
namespace {

bool Blocked(int number) {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, number) == 1;
}

bool Pending(int number) {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, number) == 1;
}

// The signals reach the stop and nothing else, and once it is gone the program
// takes them as before: no signal left pending to end it later.
TEST(SignalStop, TheFirstSignalRequestsTheStopAndNoneOutlivesIt) {
    for (const int first : {0, SIGINT, SIGTERM}) {
        {
            const cli::SignalStop stop;
            EXPECT_TRUE(Blocked(SIGINT));
            EXPECT_TRUE(Blocked(SIGTERM));
            if (first != 0) {
                kill(getpid(), first);
                for (int i = 0; i < 1000 && !stop.Token().stop_requested(); ++i) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // A second signal, sent before the stop goes, changes nothing.
                kill(getpid(), first == SIGINT ? SIGTERM : SIGINT);
            }
            EXPECT_EQ(stop.Token().stop_requested(), first != 0) << first;
            EXPECT_EQ(stop.Signal(), first);
        }
        EXPECT_FALSE(Blocked(SIGINT)) << first;
        EXPECT_FALSE(Blocked(SIGTERM)) << first;
        EXPECT_FALSE(Pending(SIGINT)) << first;
        EXPECT_FALSE(Pending(SIGTERM)) << first;
    }
}

}  // namespace
}  // namespace pairsift
