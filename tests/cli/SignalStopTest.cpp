#include "SignalStop.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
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

const int kTaken[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Waits for the stop to be requested; 10 s is a hang guard.
void WaitForStop(const cli::SignalStop& stop) {
    for (int i = 0; i < 2000 && !stop.Token().stop_requested(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The signals reach the stop and nothing else, and once it is gone the program
// takes them as before: no signal left pending to end it later.
TEST(SignalStop, TheFirstSignalRequestsTheStopAndNoneOutlivesIt) {
    for (const int first : {0, SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        {
            const cli::SignalStop stop;
            for (const int number : kTaken) {
                EXPECT_TRUE(Blocked(number)) << number;
            }
            if (first != 0) {
                kill(getpid(), first);
                WaitForStop(stop);
                // A second signal, sent before the stop goes, changes nothing.
                kill(getpid(), first == SIGINT ? SIGTERM : SIGINT);
            }
            EXPECT_EQ(stop.Token().stop_requested(), first != 0) << first;
            EXPECT_EQ(stop.Signal(), first);
        }
        for (const int number : kTaken) {
            EXPECT_FALSE(Blocked(number)) << first << " " << number;
            EXPECT_FALSE(Pending(number)) << first << " " << number;
        }
    }
}

// A shell starts a program in the background with SIGINT and SIGQUIT ignored, and
// nohup ignores SIGHUP: such a signal must not stop it.
TEST(SignalStop, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const int ignored : kTaken) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        struct sigaction saved {};
        ASSERT_EQ(sigaction(ignored, &ignore, &saved), 0);
        const int other = ignored == SIGTERM ? SIGINT : SIGTERM;
        {
            const cli::SignalStop stop;
            EXPECT_FALSE(Blocked(ignored)) << ignored;
            EXPECT_TRUE(Blocked(other)) << ignored;
            kill(getpid(), ignored);
            kill(getpid(), other);
            WaitForStop(stop);
            EXPECT_EQ(stop.Signal(), other) << ignored;
        }
        struct sigaction now {};
        sigaction(ignored, &saved, &now);
        EXPECT_EQ(now.sa_handler, SIG_IGN) << ignored;
    }
}

// 128 and the signal's number, and the line that says so, only when the stop cut
// the work short: a signal that came once all was done hides no failure.
TEST(SignalStop, TheSignalsStatusOnlyWhenItCutTheWorkShort) {
    const struct {
        int signal;  // sent, or 0
        int status;  // of the work
        bool stopped;
        int exit;
        const char* line;
    } cases[] = {
        {0, 1, false, 1, ""},
        {SIGTERM, 1, false, 1, ""},
        {SIGINT, 0, false, 0, ""},
        {SIGINT, 2, true, 130, "pairsift-cli: stopped by SIGINT\n"},
        {SIGTERM, 1, true, 143, "pairsift-cli: stopped by SIGTERM\n"},
        {SIGHUP, 0, true, 129, "pairsift-cli: stopped by SIGHUP\n"},
        {SIGQUIT, 0, true, 131, "pairsift-cli: stopped by SIGQUIT\n"},
    };
    for (const auto& c : cases) {
        const cli::SignalStop stop;
        if (c.signal != 0) {
            kill(getpid(), c.signal);
            WaitForStop(stop);
        }
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        EXPECT_EQ(stop.ExitStatus(c.status, c.stopped, err), c.exit) << c.signal;
        std::rewind(err);
        char line[100] = {};
        const std::size_t read = std::fread(line, 1, sizeof line - 1, err);
        std::fclose(err);
        EXPECT_EQ(std::string(line, read), c.line) << c.signal;
    }
}

}  // namespace
}  // namespace pairsift
