// How many I/O threads a check runs, and when it runs more: every figure in one
// place, chosen by measurement on a two-core machine (see the README's benchmarks).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace pairsift {

// The most readers by default: enough reads in flight for a cold disk or a slow
// share, few enough to cost nothing warm.
inline constexpr unsigned kDefaultIoThreads = 32;

// A folder whose listing takes longer than this per unit of work (the folder
// itself is one unit, each of its entries another) is read from the device.
inline constexpr std::chrono::microseconds kSlowFolderUnit{30};
// A sample whose reading takes longer than this is read from the device.
inline constexpr std::chrono::microseconds kSlowSample{500};

// Readers are judged on batches of this many jobs together, each reader telling
// its jobs a few at a time.
inline constexpr std::uint64_t kJobsJudged = 32;
inline constexpr std::uint64_t kJobsPerTally = 8;

// Within its jobs a reader times steps (a few stats of a folder each), so that a
// share is seen in its first milliseconds, not after 32 folders: the device is
// waited for once most of the last few steps were slow. A reader the system puts
// aside for a while makes one step slow, hardly ever most.
inline constexpr std::size_t kStatsPerStep = 4;
inline constexpr unsigned kStepsJudged = 8;
inline constexpr unsigned kSlowStepsJudged = 6;

// A reader's first looks at entries, taken one at a time and timed in steps; from
// then on, while they come from the cache, it asks its ring for up to kLookBatch
// at once: each batch saves a system call a look, so the larger the cheaper.
inline constexpr std::size_t kLooksJudged = kStepsJudged * kStatsPerStep;
inline constexpr std::size_t kLookBatch = 256;

// The samples a reader takes at a time once reads come from the cache, opened and
// read in one request to the system: enough to spread its cost, few enough that
// the caller seldom waits for the end of a batch.
inline constexpr std::size_t kReadBatch = 16;

// How often a caller that waits on the readers lets the view answer.
inline constexpr std::chrono::milliseconds kAnswerEvery{5};

}  // namespace pairsift
