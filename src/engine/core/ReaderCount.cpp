#include "core/ReaderCount.h"

#include <algorithm>
#include <bit>
#include <thread>

#include "core/ReaderThresholds.h"

namespace pairsift {

ReaderCount::ReaderCount(unsigned most, std::chrono::nanoseconds slowUnit)
    : most_(std::max(most, 1U)), slowUnitNs_(slowUnit.count()) {
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 1U);
    // One a core: a caller that would wait on them reads beside them instead
    // (SampleReadAhead), and a reader more only takes turns on the cores.
    initial_ = std::min(most_, cores);
}

std::chrono::nanoseconds ReaderCount::Tally::Now() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    if (!count_.Judging()) {
        return now;
    }
    return now - std::chrono::nanoseconds(waited_.Nanoseconds());
}

void ReaderCount::Tally::Add(std::chrono::nanoseconds took, std::size_t units) {
    if (!count_.Judging()) {
        return;
    }
    ++jobs_;
    units_ += units;
    nanoseconds_ += took.count();
    if (jobs_ == kJobsPerTally) {
        count_.Record(jobs_, units_, nanoseconds_);
        jobs_ = units_ = 0;
        nanoseconds_ = 0;
    }
}

void ReaderCount::Tally::Step(std::chrono::nanoseconds took, std::size_t units) {
    if (!count_.Judging()) {
        return;
    }
    const bool slow = took.count() > static_cast<std::int64_t>(units) * count_.slowUnitNs_;
    slowSteps_ = ((slowSteps_ << 1U) | (slow ? 1U : 0U)) & ((1U << kStepsJudged) - 1U);
    steps_ += steps_ < kStepsJudged ? 1 : 0;
    if (steps_ == kStepsJudged &&
        static_cast<unsigned>(std::popcount(slowSteps_)) >= kSlowStepsJudged) {
        count_.deviceWaits_.store(true, std::memory_order_relaxed);
    }
}

void ReaderCount::Record(std::uint64_t jobs, std::uint64_t units, std::int64_t nanoseconds) {
    nanoseconds_.fetch_add(nanoseconds, std::memory_order_relaxed);
    units_.fetch_add(units, std::memory_order_relaxed);
    // Judged on each batch of jobs apart, so a tree whose first part is cached
    // and the rest not still gets its readers.
    if (jobs_.fetch_add(jobs, std::memory_order_relaxed) + jobs < kJobsJudged) {
        return;
    }
    jobs_.store(0, std::memory_order_relaxed);
    const std::int64_t ns = nanoseconds_.exchange(0, std::memory_order_relaxed);
    const std::uint64_t u =
        std::max<std::uint64_t>(units_.exchange(0, std::memory_order_relaxed), 1);
    if (ns / static_cast<std::int64_t>(u) > slowUnitNs_) {
        deviceWaits_.store(true, std::memory_order_relaxed);
    } else {
        cacheSeen_.store(true, std::memory_order_relaxed);
    }
}

}  // namespace pairsift
