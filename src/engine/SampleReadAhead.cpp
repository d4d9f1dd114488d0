#include "SampleReadAhead.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>

#include "SampleReader.h"

namespace pairsift {

SampleReadAhead::SampleReadAhead(std::vector<Request> plan, unsigned ioThreads)
    : plan_(std::move(plan)), results_(plan_.size()) {
    if (ioThreads <= 1) {
        return;
    }
    const auto count = std::min<std::size_t>(ioThreads, plan_.size());
    threads_.reserve(count);
    for (std::size_t t = 0; t < count; ++t) {
        threads_.emplace_back([this] { Work(); });
    }
}

SampleReadAhead::~SampleReadAhead() {
    stop_ = true;
    threads_.clear();  // joins
}

SampleFingerprint SampleReadAhead::Read(const Request& request) {
    SampleBuffer buffer{};
    SampleFingerprint print;
    if (!ReadSample(buffer, *request.path, request.size, &print.error)) {
        print.state = SampleFingerprint::State::Unreadable;
        return print;
    }
    // A file below 8193 bytes lies in the buffer as it is; a larger one fills it
    // with its head and tail. Either way the sample is its first bytes.
    const auto length =
        static_cast<std::size_t>(std::min<std::uint64_t>(request.size, kSampleSize));
    const XXH128_hash_t hash = XXH3_128bits(buffer.data(), length);
    print.state = SampleFingerprint::State::Ready;
    print.low = hash.low64;
    print.high = hash.high64;
    return print;
}

void SampleReadAhead::Work() {
    for (;;) {
        const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
        if (k >= plan_.size() || stop_.load(std::memory_order_relaxed)) {
            return;
        }
        const SampleFingerprint print = Read(plan_[k]);
        {
            const std::lock_guard lock(mutex_);
            results_[k] = print;
        }
        done_.notify_one();
    }
}

SampleFingerprint SampleReadAhead::Take(std::size_t k, const std::function<void()>& whileWaiting) {
    if (threads_.empty()) {
        if (results_[k].state == SampleFingerprint::State::Pending) {
            results_[k] = Read(plan_[k]);
        }
        return results_[k];
    }
    constexpr auto kAnswerEvery = std::chrono::milliseconds(5);
    auto lastAnswer = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    while (results_[k].state == SampleFingerprint::State::Pending) {
        done_.wait_for(lock, kAnswerEvery);
        // Other reads finishing wake this thread too: the view is still answered
        // on time, however busy the readers are.
        const auto now = std::chrono::steady_clock::now();
        if (now - lastAnswer >= kAnswerEvery) {
            lastAnswer = now;
            lock.unlock();
            whileWaiting();
            lock.lock();
        }
    }
    return results_[k];
}

}  // namespace pairsift
