#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "platform/RunQueueWait.h"

namespace pairsift {

// How many I/O threads to keep busy. Data in the page cache is read fastest by
// about one thread per core (more only contend for the CPU), while a cold disk or
// a slow share wants many requests in flight. So work starts with a few readers,
// and once the first jobs show that each unit of work waits on the device, the
// caller adds the rest. Readers record; only the caller adds threads.
class ReaderCount {
  public:
    // most: the most readers wanted; slowUnit: the time per unit of work past
    // which the device, not the CPU, is what is waited for.
    ReaderCount(unsigned most, std::chrono::nanoseconds slowUnit);

    unsigned Initial() const { return initial_; }
    unsigned Most() const { return most_; }
    // The readers the work wants now: Initial() until jobs showed device waits,
    // Most() from then on.
    unsigned Wanted() const { return DeviceWaits() ? most_ : initial_; }
    // Whether jobs showed that they wait on the device.
    bool DeviceWaits() const { return deviceWaits_.load(std::memory_order_relaxed); }
    // Whether a batch of jobs was judged and found not to wait on the device, and
    // none has been found to since.
    bool FromCache() const { return cacheSeen_.load(std::memory_order_relaxed) && !DeviceWaits(); }

    // What one reader saw, told to the count a batch at a time so that readers do
    // not contend for it after every job.
    class Tally {
      public:
        explicit Tally(ReaderCount& count) : count_(count) {}
        // The reader's clock for timing jobs and steps: the steady clock less the
        // time the reader waited for a core, so that a loaded machine (a build
        // beside the check) is not taken for a slow device and 32 readers started
        // on cached data. While nothing is judged, the steady clock alone; only
        // from the reader's own thread.
        std::chrono::nanoseconds Now();
        // One job that took took for units units of work.
        void Add(std::chrono::nanoseconds took, std::size_t units);

        // Whether steps are still worth timing: readers could be added and have not been.
        bool Timing() const { return count_.Judging(); }
        // Whether jobs or steps showed that they wait on the device.
        bool DeviceWaits() const { return count_.DeviceWaits(); }
        // One step within a job, units units of work that took took: the device is
        // waited for once most of the last kStepsJudged steps were slow, however few
        // jobs have ended.
        void Step(std::chrono::nanoseconds took, std::size_t units);

      private:
        ReaderCount& count_;
        platform::RunQueueWait waited_;
        std::uint64_t jobs_ = 0;
        std::uint64_t units_ = 0;
        std::int64_t nanoseconds_ = 0;
        std::uint32_t slowSteps_ = 0;  // a bit a step, the newest lowest
        unsigned steps_ = 0;
    };

  private:
    // Whether jobs are still worth timing: more readers could be added and have not been.
    bool Judging() const {
        return initial_ < most_ && !deviceWaits_.load(std::memory_order_relaxed);
    }
    void Record(std::uint64_t jobs, std::uint64_t units, std::int64_t nanoseconds);

    unsigned most_;
    unsigned initial_;
    std::int64_t slowUnitNs_;
    std::atomic<std::uint64_t> jobs_{0};
    std::atomic<std::uint64_t> units_{0};
    std::atomic<std::int64_t> nanoseconds_{0};
    std::atomic<bool> deviceWaits_{false};  // once set, stays set
    std::atomic<bool> cacheSeen_{false};
};

}  // namespace pairsift
