#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/IoPool.h"
#include "pairing/SampleFingerprint.h"

namespace pairsift {

// Hands each fingerprint from the thread that read it to the caller, which may be
// waiting for it. No lock is taken unless the caller has to wait (see Publish for
// why no wake-up is missed). An entry takes 20 bytes: the fingerprint, and one
// word that tells whether it is written, its state and its error.
class SampleHandOver {
  public:
    explicit SampleHandOver(std::size_t entries)
        : prints_(entries), status_(std::make_unique<std::atomic<std::int32_t>[]>(entries)) {}

    // The result of entry k, published or kept; Pending before.
    SampleFingerprint Result(std::size_t k) const {
        const std::int32_t status = status_[k].load(std::memory_order_acquire);
        SampleFingerprint print;
        if (status == kReady) {
            print.state = SampleFingerprint::State::Ready;
        } else if (status != kUnwritten) {
            print.state = SampleFingerprint::State::Unreadable;
            print.error = status - kUnreadableBase;
        }
        print.low = prints_[k].low;
        print.high = prints_[k].high;
        return print;
    }

    bool Written(std::size_t k) const {
        return status_[k].load(std::memory_order_acquire) != kUnwritten;
    }

    // Writes entry k where nobody waits for it: with no readers beside the caller.
    void Keep(std::size_t k, const SampleFingerprint& print) {
        prints_[k] = {print.low, print.high};
        status_[k].store(StatusOf(print), std::memory_order_release);
    }

    // Writes entry k, on the one thread that read it. The reader stores status_[k]
    // and then loads awaited_; the caller stores awaited_ and then, under the
    // pool's lock, loads status_[k]. All four are seq_cst, so they fall in one total
    // order that keeps each thread's own order. If the reader's load does not see
    // k, the caller's store comes after it in that order, so the caller's load
    // comes after the reader's store and sees it: it never waits. If the reader
    // sees k, it takes the lock to wake the caller, which holds that lock from its
    // load until its wait begins: either it is already waiting and is woken, or it
    // takes the lock after the reader and sees the store through the lock. Either
    // way no wake-up is lost.
    void Publish(std::size_t k, const SampleFingerprint& print, IoPool& pool) {
        prints_[k] = {print.low, print.high};
        status_[k].store(StatusOf(print), std::memory_order_seq_cst);
        if (awaited_.load(std::memory_order_seq_cst) == k) {
            pool.WakeCaller();
        }
    }

    // On the caller's thread: returns once entry k is published, as IoPool::Await
    // does, whileWaiting being its tick.
    void Await(std::size_t k, IoPool& pool, const std::function<void()>& whileWaiting);

  private:
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);
    // The status word: unwritten, ready, or unreadable with the error added to
    // kUnreadableBase (the errors are errnos, 0 and kNotARegularFile, which is -1).
    static constexpr std::int32_t kUnwritten = 0;
    static constexpr std::int32_t kReady = 1;
    static constexpr std::int32_t kUnreadableBase = 3;

    struct Print {
        std::uint64_t low;
        std::uint64_t high;
    };

    static std::int32_t StatusOf(const SampleFingerprint& print) {
        return print.Ready() ? kReady : kUnreadableBase + print.error;
    }

    std::vector<Print> prints_;
    std::unique_ptr<std::atomic<std::int32_t>[]> status_;
    std::atomic<std::size_t> awaited_{kNobody};
};

}  // namespace pairsift
