#include "SampleReadAhead.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>

#include "SampleReader.h"

namespace pairsift {

SampleReadAhead::SampleReadAhead(std::vector<Request> plan, unsigned ioThreads)
    : plan_(std::move(plan)),
      results_(plan_.size()),
      written_(std::make_unique<std::atomic<bool>[]>(plan_.size())),
      // A read that waits this long per sample is waiting on the device.
      readers_(ioThreads, std::chrono::microseconds(250)) {
    if (ioThreads > 1) {
        StartReaders(readers_.Initial());
    }
}

void SampleReadAhead::StartReaders(std::size_t count) {
    count = std::min(count, plan_.size());
    threads_.reserve(count);
    while (threads_.size() < count) {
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
    const SampleSource source{*request.path, request.rootLength, request.followLinks};
    if (!ReadSample(buffer, source, request.size, &print.error)) {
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
    ReaderCount::Tally tally(readers_);
    for (;;) {
        const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
        if (k >= plan_.size() || stop_.load(std::memory_order_relaxed)) {
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        results_[k] = Read(plan_[k]);
        tally.Add(std::chrono::steady_clock::now() - start, 1);
        written_[k].store(true, std::memory_order_release);
        if (awaited_.load(std::memory_order_acquire) == k) {
            const std::lock_guard lock(mutex_);  // the caller is between check and wait
            done_.notify_one();
        }
    }
}

SampleFingerprint SampleReadAhead::Take(std::size_t k, const std::function<void()>& whileWaiting) {
    if (threads_.empty()) {
        if (results_[k].state == SampleFingerprint::State::Pending) {
            results_[k] = Read(plan_[k]);
        }
        return results_[k];
    }
    if (readers_.WantsMore() && threads_.size() < readers_.Most()) {
        StartReaders(readers_.Most());
    }
    if (!written_[k].load(std::memory_order_acquire)) {
        constexpr auto kAnswerEvery = std::chrono::milliseconds(5);
        std::unique_lock lock(mutex_);
        awaited_.store(k, std::memory_order_release);
        while (!written_[k].load(std::memory_order_acquire)) {
            done_.wait_for(lock, kAnswerEvery);
            if (!written_[k].load(std::memory_order_acquire)) {
                lock.unlock();
                whileWaiting();  // the view answers even while the disk is slow
                lock.lock();
            }
        }
        awaited_.store(kNobody, std::memory_order_relaxed);
    }
    return results_[k];
}

}  // namespace pairsift
