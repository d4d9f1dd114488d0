#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "core/IoPool.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Hands each fingerprint from the thread that read it to the caller, which may be
// waiting for it. No lock is taken unless the caller has to wait (see Publish for
// why no wake-up is missed).
class SampleHandOver {
  public:
    explicit SampleHandOver(std::size_t entries)
        : results_(entries), written_(std::make_unique<std::atomic<bool>[]>(entries)) {}

    // Where the results are written, each by the one thread that read it, before
    // it is published.
    std::span<SampleFingerprint> Results() { return results_; }
    SampleFingerprint& At(std::size_t k) { return results_[k]; }
    // A result published, or written on the caller's thread.
    const SampleFingerprint& Result(std::size_t k) const { return results_[k]; }

    bool Written(std::size_t k) const { return written_[k].load(std::memory_order_acquire); }

    // The reader stores written_[k] and then loads awaited_; the caller stores
    // awaited_ and then, under the pool's lock, loads written_[k]. All four are
    // seq_cst, so they fall in one total order that keeps each thread's own order.
    // If the reader's load does not see k, the caller's store comes after it in
    // that order, so the caller's load comes after the reader's store and sees
    // true: it never waits. If the reader sees k, it takes the lock to wake the
    // caller, which holds that lock from its load until its wait begins: either it
    // is already waiting and is woken, or it takes the lock after the reader and
    // sees the store through the lock. Either way no wake-up is lost.
    void Publish(std::size_t k, IoPool& pool) {
        written_[k].store(true, std::memory_order_seq_cst);
        if (awaited_.load(std::memory_order_seq_cst) == k) {
            pool.WakeCaller();
        }
    }

    // On the caller's thread: returns once entry k is published, as IoPool::Await
    // does, whileWaiting being its tick.
    void Await(std::size_t k, IoPool& pool, const std::function<void()>& whileWaiting);

  private:
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

    std::vector<SampleFingerprint> results_;
    // Set once a result is written, read before it is.
    std::unique_ptr<std::atomic<bool>[]> written_;
    std::atomic<std::size_t> awaited_{kNobody};
};

}  // namespace pairsift
