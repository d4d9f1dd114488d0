#include "core/IoPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>

#include "core/CheckStopped.h"
#include "core/ReaderCount.h"
#include "core/ReaderThresholds.h"

namespace pairsift {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Readers that wait for work that never comes, as walk readers do on an idle queue.
IoPool::Work Idle(IoPool& pool) {
    return [&pool](const std::stop_token& stop, ReaderCount::Tally&) {
        auto lock = pool.Lock();
        pool.WaitForWork(lock, stop, [] { return false; });
    };
}

TEST(IoPool, AReadersFailureReachesTheCaller) {
    // Thrown while the caller waits: the wait throws it, and the idle readers end.
    {
        // Declared before the pool: readers that start late still count on it.
        std::atomic<int> started{0};
        IoPool pool(4, kSlowSample, {});
        pool.Start([&](const std::stop_token& stop, ReaderCount::Tally& tally) {
            if (started.fetch_add(1) == 1) {
                throw std::runtime_error("read failed");
            }
            Idle(pool)(stop, tally);
        });
        try {
            pool.Await([] { return false; }, {});
            ADD_FAILURE() << "the wait ended without the failure";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "read failed");
        }
    }
    // Thrown while the caller does not wait: Finish throws it.
    {
        // Declared before the pool: readers that start late still count on it.
        std::atomic<int> started{0};
        IoPool pool(4, kSlowSample, {});
        pool.Start([&](const std::stop_token&, ReaderCount::Tally&) {
            if (started.fetch_add(1) == 0) {
                throw std::length_error("too long");
            }
        });
        EXPECT_THROW(pool.Finish(), std::length_error);
    }
}

TEST(IoPool, AStopFromOutsideEndsTheWaitAndTheReaders) {
    for (const bool early : {true, false}) {
        std::stop_source outside;
        if (early) {
            outside.request_stop();
        }
        std::atomic<int> ticks{0};
        {
            IoPool pool(4, kSlowSample, outside.get_token());
            pool.Start(Idle(pool));
            // Stops once the caller waits (it answers meanwhile), or once the wait
            // is over; a hang guard if neither comes.
            std::jthread stopper([&](const std::stop_token& waited) {
                const auto guard = Clock::now() + std::chrono::seconds(10);
                while (ticks == 0 && !waited.stop_requested() && Clock::now() < guard) {
                    std::this_thread::sleep_for(milliseconds(1));
                }
                outside.request_stop();
            });
            EXPECT_THROW(pool.Await([] { return false; }, [&] { ++ticks; }), CheckStopped);
            stopper.request_stop();
            if (!early) {
                EXPECT_GT(ticks, 0) << "the caller answered while it waited";
            }
        }  // joins the readers: a stop that missed them would hang here
    }
}

TEST(IoPool, ACallerThatUnwindsDoesNotWaitForTheRestOfTheWork) {
    // Each reader makes 2000 slow requests of 2 ms: over 4 s of work.
    std::atomic<int> jobs{0};
    try {
        IoPool pool(8, kSlowSample, {});
        pool.Start([&](const std::stop_token& stop, ReaderCount::Tally& tally) {
            for (int i = 0; i < 2000 && !stop.stop_requested(); ++i) {
                std::this_thread::sleep_for(milliseconds(2));
                tally.Add(milliseconds(2), 1);
                ++jobs;
            }
        });
        int ticks = 0;
        pool.Await([] { return false; },
                   [&] {
                       if (++ticks == 4) {
                           throw std::runtime_error("window closed");
                       }
                   });
        ADD_FAILURE() << "the wait ended without the view's exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "window closed");
    }
    // Of 16000 jobs, the caller's four ticks leave time for some dozens.
    EXPECT_LT(jobs.load(), 2000);
}

TEST(ReaderCount, AddsReadersOnlyPastTheThreshold) {
    const ReaderCount probe(256, kSlowSample);
    if (probe.Initial() >= 256) {
        GTEST_SKIP() << "as many cores as readers: there is nothing to add";
    }
    const struct {
        std::chrono::nanoseconds slowUnit;
        std::chrono::nanoseconds took;  // per job
        std::size_t units;              // per job
        bool grows;
    } cases[] = {
        {kSlowSample, kSlowSample * 8 / 10, 1, false},
        {kSlowSample, kSlowSample * 12 / 10, 1, true},
        // A folder of nine entries is ten units.
        {kSlowFolderUnit, kSlowFolderUnit * 10 * 8 / 10, 10, false},
        {kSlowFolderUnit, kSlowFolderUnit * 10 * 12 / 10, 10, true},
    };
    for (const auto& c : cases) {
        ReaderCount count(256, c.slowUnit);
        ReaderCount::Tally tally(count);
        for (std::uint64_t job = 0; job + 1 < kJobsJudged; ++job) {
            tally.Add(c.took, c.units);
        }
        // Nothing judged yet: neither cached nor slow.
        EXPECT_FALSE(count.FromCache());
        EXPECT_EQ(count.Wanted(), count.Initial());
        tally.Add(c.took, c.units);
        EXPECT_EQ(count.Wanted(), c.grows ? count.Most() : count.Initial())
            << c.took.count() << " ns for " << c.units;
        // Only reads judged fast let the caller read beside the readers.
        EXPECT_EQ(count.FromCache(), !c.grows) << c.took.count() << " ns for " << c.units;
    }
    // A fast first batch, then a slow one: the caller stops reading itself.
    ReaderCount count(256, kSlowSample);
    ReaderCount::Tally tally(count);
    for (const auto took : {kSlowSample / 2, kSlowSample * 2}) {
        for (std::uint64_t job = 0; job < kJobsJudged; ++job) {
            tally.Add(took, 1);
        }
        EXPECT_EQ(count.FromCache(), took < kSlowSample);
    }
}

// Steps within jobs add the readers at once where most of the last few were slow,
// and never for a reader put aside now and then.
TEST(ReaderCount, MostlySlowStepsAddReadersBeforeAnyJobEnds) {
    const ReaderCount probe(256, kSlowFolderUnit);
    if (probe.Initial() >= 256) {
        GTEST_SKIP() << "as many cores as readers: there is nothing to add";
    }
    const auto fast = kSlowFolderUnit * kStatsPerStep / 4;
    const auto slow = kSlowFolderUnit * kStatsPerStep * 4;
    const struct {
        const char* what;
        std::string steps;  // s slow, f fast, one a step
        bool grows;
    } cases[] = {
        {"a share", std::string(kStepsJudged, 's'), true},
        {"too few steps yet", std::string(kStepsJudged - 1, 's'), false},
        {"cached", std::string(64, 'f'), false},
        {"put aside now and then", "fffsffffsfffffsfffsfffffffsfffsff", false},
        {"most of the last few", "fffffffffsfsssss", true},
        {"one too few of the last few", "ffffffffffsfssss", false},
        {"slow steps long ago", "ssssssssffffffff", true},  // judged at the eighth
    };
    for (const auto& c : cases) {
        ReaderCount count(256, kSlowFolderUnit);
        ReaderCount::Tally tally(count);
        for (const char step : c.steps) {
            tally.Step(step == 's' ? slow : fast, kStatsPerStep);
        }
        EXPECT_EQ(count.Wanted(), c.grows ? count.Most() : count.Initial()) << c.what;
        EXPECT_EQ(tally.Timing(), !c.grows) << c.what;
        // Steps alone never judge the reads cached: that takes whole jobs.
        EXPECT_FALSE(count.FromCache()) << c.what;
    }
}

}  // namespace
}  // namespace pairsift
