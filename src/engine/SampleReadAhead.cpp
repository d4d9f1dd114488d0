#include "SampleReadAhead.h"

#include <xxhash.h>

#include <algorithm>
#include <chrono>

#include "SampleReader.h"

namespace pairsift {

SampleReadAhead::SampleReadAhead(std::vector<Request> plan, Options options)
    : plan_(std::move(plan)),
      results_(plan_.size()),
      read_(options.read ? std::move(options.read) : Read),
      written_(std::make_unique<std::atomic<bool>[]>(plan_.size())) {
    if (options.ioThreads > 1 && !plan_.empty()) {
        const auto most =
            static_cast<unsigned>(std::min<std::size_t>(options.ioThreads, plan_.size()));
        pool_ = std::make_unique<IoPool>(most, kSlowSample, options.stop, options.answerEvery);
        pool_->Start(
            [this](const std::stop_token& stop, ReaderCount::Tally& tally) { Work(stop, tally); });
    }
}

SampleFingerprint SampleReadAhead::Read(const Request& request) {
    // Not cleared: the hash covers only the bytes a successful read wrote.
    SampleBuffer buffer;
    SampleFingerprint print;
    const SampleSource source{*request.path, request.rootLength, request.followLinks,
                              request.rootFolder};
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

void SampleReadAhead::Work(const std::stop_token& stop, ReaderCount::Tally& tally) {
    while (!stop.stop_requested()) {
        const std::size_t k = next_.fetch_add(1, std::memory_order_relaxed);
        if (k >= plan_.size()) {
            return;
        }
        ReadEntry(k, tally);
    }
}

// The hand-over needs no lock per sample. The reader stores written_[k] and then
// loads awaited_; the caller stores awaited_ and then, under the pool's lock, loads
// written_[k]. All four are seq_cst, so they fall in one total order that keeps
// each thread's own order. If the reader's load does not see k, the caller's store
// comes after it in that order, so the caller's load comes after the reader's store
// and sees true: it never waits. If the reader sees k, it takes the lock to wake
// the caller, which holds that lock from its load until its wait begins: either it
// is already waiting and is woken, or it takes the lock after the reader and sees
// the store through the lock. Either way no wake-up is lost.
void SampleReadAhead::ReadEntry(std::size_t k, ReaderCount::Tally& tally) {
    const auto start = std::chrono::steady_clock::now();
    results_[k] = read_(plan_[k]);
    tally.Add(std::chrono::steady_clock::now() - start, 1);
    written_[k].store(true, std::memory_order_seq_cst);
    if (awaited_.load(std::memory_order_seq_cst) == k) {
        pool_->WakeCaller();
    }
}

SampleFingerprint SampleReadAhead::Take(std::size_t k, const std::function<void()>& whileWaiting) {
    if (!pool_) {
        if (results_[k].state == SampleFingerprint::State::Pending) {
            results_[k] = read_(plan_[k]);
        }
        return results_[k];
    }
    pool_->Grow();
    // While the reads come from the cache, a wait for entry k is shorter than a
    // sleep and a wake-up: the caller reads the next unclaimed entries itself until
    // k is in, still answering every answerEvery.
    if (!written_[k].load(std::memory_order_acquire) && pool_->CallerMayHelp()) {
        auto answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
        do {
            const std::size_t j = next_.fetch_add(1, std::memory_order_relaxed);
            if (j >= plan_.size()) {
                break;
            }
            ReadEntry(j, pool_->CallerTally());
            if (whileWaiting && std::chrono::steady_clock::now() >= answerAt) {
                whileWaiting();
                answerAt = std::chrono::steady_clock::now() + pool_->AnswerEvery();
            }
        } while (!written_[k].load(std::memory_order_acquire) && pool_->CallerMayHelp());
    }
    if (!written_[k].load(std::memory_order_acquire)) {
        awaited_.store(k, std::memory_order_seq_cst);
        pool_->Await([this, k] { return written_[k].load(std::memory_order_seq_cst); },
                     whileWaiting);
        awaited_.store(kNobody, std::memory_order_relaxed);
    }
    return results_[k];
}

void SampleReadAhead::Finish() {
    if (pool_) {
        pool_->Finish();
    }
}

}  // namespace pairsift
