#pragma once

#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/ReaderCount.h"
#include "core/ReaderThresholds.h"

namespace pairsift {

// The I/O threads of one stage of a check (the walk, the read-ahead). They only
// open, list, stat, read and close; they never touch the view. The pool starts a
// few readers and adds the rest once the work shows it waits on the device (see
// ReaderCount). Its readers are told to stop when the caller's stop is requested,
// when one of them fails, and when the pool is destroyed, so a caller that unwinds
// waits only for the requests in flight. A reader's exception ends the work and
// is thrown again on the caller's thread at its next wait, or at Finish.
class IoPool {
  public:
    // One reader's part: runs until the work is done or stop is requested, telling
    // tally what each job took.
    using Work = std::function<void(const std::stop_token& stop, ReaderCount::Tally& tally)>;

    IoPool(unsigned most, std::chrono::nanoseconds slowUnit, const std::stop_token& outside,
           std::chrono::nanoseconds answerEvery = kAnswerEvery);
    ~IoPool();
    IoPool(const IoPool&) = delete;
    IoPool& operator=(const IoPool&) = delete;

    // Starts the first readers; the state work touches must be ready.
    void Start(Work work);
    // Adds readers up to what the work wants now.
    void Grow();

    // The lock over what the readers and the caller share.
    std::unique_lock<std::mutex> Lock() { return std::unique_lock(mutex_); }

    // For a reader holding lock: waits until ready() holds; false once the pool
    // stops.
    template <class Ready>
    bool WaitForWork(std::unique_lock<std::mutex>& lock, const std::stop_token& stop, Ready ready) {
        moreWork_.wait(lock, [&] { return stop.stop_requested() || ready(); });
        return !stop.stop_requested();
    }
    // After a change ready() may see, made under the lock.
    void WakeReaders() { moreWork_.notify_all(); }
    // After a change done() may see: from a reader not holding the lock, and one
    // that holds it.
    void WakeCaller() {
        const std::lock_guard lock(mutex_);
        progress_.notify_all();
    }
    void WakeCallerLocked() { progress_.notify_all(); }

    // On the caller's thread: returns once done() holds, checked under the lock.
    // Meanwhile tick is called every answerEvery, without the lock, and readers
    // are added as the work wants them. Throws the first reader's failure, or
    // CheckStopped once the caller's stop is requested.
    template <class Done>
    void Await(Done done, const std::function<void()>& tick) {
        const std::stop_token stop = stop_.get_token();
        std::unique_lock lock(mutex_);
        for (;;) {
            progress_.wait_for(lock, answerEvery_, [&] { return done() || stop.stop_requested(); });
            if (done()) {
                return;
            }
            if (stop.stop_requested()) {
                lock.unlock();
                ThrowWhyStopped();
            }
            lock.unlock();
            if (tick) {
                tick();
            }
            Grow();
            lock.lock();
        }
    }

    // Stops and joins the readers, then throws the first reader's failure, if any.
    void Finish();

    // Whether the jobs judged so far came from the cache (none waited on the
    // device) and the pool has not been told to stop: then the caller may do a job
    // itself rather than sleep and be woken, which costs more than a cached read.
    // Not before a batch was judged so: a caller that answers a window reads from a
    // slow disk or share itself at most until the next batch is judged.
    bool CallerMayHelp() const { return FromCache() && !stop_.stop_requested(); }
    // Whether the jobs judged so far came from the cache (see ReaderCount).
    bool FromCache() const { return count_.FromCache(); }
    // Where the caller tells the jobs it did itself, timed like the readers' so that
    // a slow device is seen in them too. For the caller's thread alone.
    ReaderCount::Tally& CallerTally() { return callerTally_; }
    std::chrono::nanoseconds AnswerEvery() const { return answerEvery_; }

  private:
    struct Forward {
        std::stop_source to;
        void operator()() const { to.request_stop(); }
    };
    // Wakes whoever waits once the pool stops. It takes the lock first, so it
    // cannot slip in between a waiter's look at the stop and its wait.
    struct WakeAll {
        IoPool* pool;
        void operator()() const {
            const std::lock_guard lock(pool->mutex_);
            pool->moreWork_.notify_all();
            pool->progress_.notify_all();
        }
    };

    void Run();
    [[noreturn]] void ThrowWhyStopped();

    ReaderCount count_;
    ReaderCount::Tally callerTally_{count_};  // the caller's thread alone
    std::chrono::nanoseconds answerEvery_;
    std::stop_source stop_;
    std::optional<std::stop_callback<Forward>> forward_;  // the caller's stop to stop_
    Work work_;
    // Never held while a stop is requested: stopping takes it to wake the waiters.
    std::mutex mutex_;
    std::condition_variable moreWork_;
    std::condition_variable progress_;
    std::optional<std::stop_callback<WakeAll>> wake_;
    std::exception_ptr failure_;         // the first, under mutex_
    std::vector<std::jthread> threads_;  // last: joined before the rest goes
};

}  // namespace pairsift
