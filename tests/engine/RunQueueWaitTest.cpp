// A reader's time is judged without the time a loaded machine kept it off the
// processor: the wait for a core must grow while another thread holds the only
// core, and not while the thread sleeps (as a reader waiting for a device does).
#include <gtest/gtest.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/RunQueueWait.h"

namespace pairsift {
namespace {

using namespace std::chrono_literals;

bool PinToFirstCore() {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

void Spin(std::chrono::milliseconds howLong) {
    const auto end = std::chrono::steady_clock::now() + howLong;
    while (std::chrono::steady_clock::now() < end) {
    }
}

TEST(RunQueueWait, GrowsWhileAnotherThreadHoldsTheCoreNotWhileAsleep) {
    std::int64_t slept = -1;
    std::int64_t shared = -1;
    bool pinned = true;
    std::thread reader([&] {
        platform::RunQueueWait wait;
        const std::int64_t before = wait.Nanoseconds();
        std::this_thread::sleep_for(200ms);
        slept = wait.Nanoseconds() - before;
        pinned = PinToFirstCore();
        std::atomic<bool> go{false};
        std::thread rival([&] {
            pinned = pinned && PinToFirstCore();
            go = true;
            Spin(400ms);
        });
        while (!go) {
        }
        const std::int64_t sharing = wait.Nanoseconds();
        Spin(400ms);
        shared = wait.Nanoseconds() - sharing;
        rival.join();
    });
    reader.join();
    if (!pinned) {
        GTEST_SKIP() << "cannot pin threads to one core here";
    }
    if (slept == 0 && shared == 0) {
        GTEST_SKIP() << "this system keeps no scheduler statistics";
    }
    // Asleep, the thread waits for no core (a little, to be woken, at most).
    EXPECT_LT(slept, std::chrono::nanoseconds(50ms).count());
    // Two spinning threads on one core: each waits for it about half the time.
    EXPECT_GT(shared, std::chrono::nanoseconds(100ms).count());
}

}  // namespace
}  // namespace pairsift
