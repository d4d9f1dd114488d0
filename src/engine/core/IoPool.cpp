/*
 * Runs one stage's work on jthreads that share one stop source, into which a callback forwards the
 * caller's stop. Start launches the first readers, Grow adds more up to what ReaderCount wants,
 * and Finish or the destructor stops and joins them. A reader's first exception is kept under the
 * mutex and thrown again on the caller's thread by Finish or ThrowWhyStopped.
 */
#include "core/IoPool.h"

#include "core/CheckStopped.h"

namespace pairsift {

IoPool::IoPool(unsigned most, std::chrono::nanoseconds slowUnit, const std::stop_token& outside,
               std::chrono::nanoseconds answerEvery)
    : count_(most, slowUnit), answerEvery_(answerEvery) {
    // wake_ must exist before forward_. If outside is already stopped, forward_ stops stop_ at
    // once, and the waking callback must be registered by then to run.
    wake_.emplace(stop_.get_token(), WakeAll{this});
    forward_.emplace(outside, Forward{stop_});
    threads_.reserve(count_.Most());
}

IoPool::~IoPool() {
    // Readers waiting for work wake on the stop; those in a request end after it.
    stop_.request_stop();
    // Clearing joins every reader before the other members are destroyed.
    threads_.clear();
}

void IoPool::Start(Work work) {
    work_ = std::move(work);
    while (threads_.size() < count_.Initial()) {
        threads_.emplace_back([this] { Run(); });
    }
}

void IoPool::Grow() {
    // Before Start there is no work to run, and after a stop new readers would only end at once.
    if (!work_ || stop_.stop_requested()) {
        return;
    }
    while (threads_.size() < count_.Wanted()) {
        threads_.emplace_back([this] { Run(); });
    }
}

void IoPool::Finish() {
    stop_.request_stop();
    threads_.clear();
    const std::lock_guard lock(mutex_);
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}

void IoPool::Run() {
    ReaderCount::Tally tally(count_);
    try {
        work_(stop_.get_token(), tally);
    } catch (...) {
        {
            const std::lock_guard lock(mutex_);
            // Later failures are dropped, so the first one is what the caller sees.
            if (!failure_) {
                failure_ = std::current_exception();
            }
        }
        // Wakes the caller and every reader: the work ends with its first failure.
        stop_.request_stop();
    }
}

void IoPool::ThrowWhyStopped() {
    {
        const std::lock_guard lock(mutex_);
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }
    // With no failure kept, the stop came from the caller's stop.
    throw CheckStopped();
}

}  // namespace pairsift
